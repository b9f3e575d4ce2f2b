#include "webengine_env.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace nimbrel {

namespace {

// Keep timers of a hidden page running (the realtime heartbeat); visibilityState stays truthful.
const std::vector<std::string> kOwnSwitches = {
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
};

// The page's JavaScript heap collects once it grew by half over what the last collection kept,
// instead of letting it grow up to fourfold first: under a day's message traffic the engine's
// own choice held 50-100 MB of garbage in the web process. Nor does each web process copy the
// engine's built-in functions next to its compiled code (1.2 MB of its own memory each, the tray
// popup's included); they run from the library all processes share. Chromium takes one --js-flags
// switch only, so one given in QTWEBENGINE_CHROMIUM_FLAGS replaces ours.
const std::string kJsFlags = "--js-flags=--heap-growing-percent=50,--no-short-builtin-calls";

// The audio service (the page's voice messages and videos) runs in the program instead of a
// process of its own, which held 13-18 MB over a working day for what it does.
const std::string kDisableFeatures = "--disable-features=";
const std::string kAudioOutOfProcess = "AudioServiceOutOfProcess";

constexpr int kMallocArenas = 2;

bool starts_with(const std::string& text, std::string_view prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Chromium reads the last --disable-features switch only: ours joins one already given.
void disable_feature(std::vector<std::string>& tokens, const std::string& feature) {
    for (auto& token : tokens) {
        if (!starts_with(token, kDisableFeatures)) continue;
        if (token.size() > kDisableFeatures.size()) token += ',';
        token += feature;
        return;
    }
    tokens.push_back(kDisableFeatures + feature);
}

bool is_remote_debugging_switch(const std::string& token) {
    return starts_with(token, "--remote-debugging") || starts_with(token, "-remote-debugging") ||
           starts_with(token, "--remote-allow-origins");
}

std::optional<std::string> loopback_debugging_address(const std::string& value) {
    std::string port = value;
    const std::string loopback = "127.0.0.1:";
    if (starts_with(value, loopback)) port = value.substr(loopback.size());
    if (port.empty() || port.size() > 5) return std::nullopt;
    for (const char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const long number = std::strtol(port.c_str(), nullptr, 10);
    if (number < 1 || number > 65535) return std::nullopt;
    return loopback + std::to_string(number);
}

std::string chromium_flags(const std::string& existing, const Machine& machine,
                           bool software_rendering, std::vector<std::string>& warnings) {
    std::vector<std::string> tokens;
    std::istringstream stream(existing);
    for (std::string token; stream >> token;) {
        if (is_remote_debugging_switch(token)) {
            warnings.push_back("ignoring " + token + " in QTWEBENGINE_CHROMIUM_FLAGS");
            continue;
        }
        if (token == "--no-sandbox" && !machine.running_as_root) continue;
        tokens.push_back(token);
    }
    std::vector<std::string> own_switches = kOwnSwitches;
    if (software_rendering) own_switches.emplace_back("--disable-gpu");
    bool js_flags_given = false;
    for (const auto& token : tokens)
        js_flags_given = js_flags_given || starts_with(token, "--js-flags=");
    if (!js_flags_given) own_switches.push_back(kJsFlags);
    for (const auto& own : own_switches) {
        bool present = false;
        for (const auto& token : tokens) present = present || token == own;
        if (!present) tokens.push_back(own);
    }
    disable_feature(tokens, kAudioOutOfProcess);
    std::string joined;
    for (const auto& token : tokens) {
        if (!joined.empty()) joined += ' ';
        joined += token;
    }
    return joined;
}

}  // namespace

Machine this_machine() {
    std::error_code ec;
    const bool gpu =
        std::filesystem::is_directory("/dev/dri", ec) && !std::filesystem::is_empty("/dev/dri", ec);
    return {::geteuid() == 0, gpu};
}

WebEngineEnvPlan plan_webengine_env(const EnvLookup& env, const Machine& machine) {
    WebEngineEnvPlan plan;
    const bool software_rendering = !machine.has_gpu_device && !env("QT_QUICK_BACKEND");
    if (software_rendering) {
        plan.settings.push_back({"QT_QUICK_BACKEND", "software"});
        // Nothing draws with OpenGL then, yet the engine would still make its shared context at
        // start, loading Mesa's emulation with LLVM: 35-40 MB of the program's memory and part
        // of its start. Without an OpenGL integration that context is never made.
        if (!env("QT_XCB_GL_INTEGRATION"))
            plan.settings.push_back({"QT_XCB_GL_INTEGRATION", "none"});
    }
    // glibc gives every thread (a renderer's compositor, raster and compiler workers, the
    // program's own engine threads) an arena of its own: over a working day a renderer's held
    // 20 MB more than two arenas shared, and at start the program's held 2.6 MB more. Each web
    // process's C library reads the variable as it starts; the program's own has read it already
    // and takes the limit directly.
    if (!env("MALLOC_ARENA_MAX")) {
        plan.settings.push_back({"MALLOC_ARENA_MAX", std::to_string(kMallocArenas)});
        plan.malloc_arenas = kMallocArenas;
    }
    if (machine.running_as_root) {
        plan.settings.push_back({"QTWEBENGINE_DISABLE_SANDBOX", "1"});
    } else {
        plan.settings.push_back({"QTWEBENGINE_DISABLE_SANDBOX", std::nullopt});
    }
    plan.settings.push_back({"QTWEBENGINE_CHROMIUM_FLAGS",
                             chromium_flags(env("QTWEBENGINE_CHROMIUM_FLAGS").value_or(""), machine,
                                            software_rendering, plan.warnings)});
    if (auto requested = env("QTWEBENGINE_REMOTE_DEBUGGING")) {
        auto address = loopback_debugging_address(*requested);
        if (!address) {
            plan.warnings.push_back("remote debugging refused for \"" + *requested +
                                    "\": only PORT or 127.0.0.1:PORT is allowed");
        }
        plan.settings.push_back({"QTWEBENGINE_REMOTE_DEBUGGING", address});
    }
    return plan;
}

void apply_webengine_env(const WebEngineEnvPlan& plan) {
    for (const auto& warning : plan.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    if (plan.malloc_arenas) (void)::mallopt(M_ARENA_MAX, *plan.malloc_arenas);
    for (const auto& setting : plan.settings) {
        if (setting.value) {
            ::setenv(setting.name.c_str(), setting.value->c_str(), 1);
        } else {
            ::unsetenv(setting.name.c_str());
        }
    }
}

std::vector<std::string> sanitize_arguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> kept;
    for (const auto& argument : arguments) {
        if (argument == "--webEngineArgs") break;
        if (is_remote_debugging_switch(argument)) continue;
        kept.push_back(argument);
    }
    return kept;
}

}  // namespace nimbrel
