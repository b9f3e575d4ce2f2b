// Rules of the framework layer that need no display: data folder, Qt WebEngine environment,
// window state, shell-open addresses and JSON texts from pages.
#include <gtest/gtest.h>

#include <map>

#include "nimbrel/base/app_paths.h"
#include "nimbrel/base/json_text.h"
#include "nimbrel/base/url_policy.h"
#include "nimbrel/base/webengine_env.h"
#include "nimbrel/base/window_state.h"

namespace nimbrel {
namespace {

using Env = std::map<std::string, std::string>;

// Builds an environment from a map. The map is copied into the returned function, which therefore
// stays valid after the temporary passed by the tests is gone. A variable set to an empty string
// is returned as such and differs from one that is missing.
EnvLookup lookup(const Env& env) {
    return [env](const char* name) -> std::optional<std::string> {
        const auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

// Turns the plan's list into a map by name. A missing name means that the plan has no setting for
// that variable, while a name with no value is a setting that carries none; the tests below tell
// the two apart.
std::map<std::string, std::optional<std::string>> settings_of(const WebEngineEnvPlan& plan) {
    std::map<std::string, std::optional<std::string>> settings;
    for (const auto& setting : plan.settings) settings[setting.name] = setting.value;
    return settings;
}

TEST(AppDataDir, PrefersAnAbsoluteXdgDataHomeElseHome) {
    const char* id = "com.Velmora.sefaro.agent";
    EXPECT_EQ(resolve_app_data_dir(lookup({{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}}), id),
              std::filesystem::path("/x/data/com.Velmora.sefaro.agent"));
    // A relative path and an empty one are both passed over in favour of HOME, to which
    // .local/share is added.
    EXPECT_EQ(resolve_app_data_dir(lookup({{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}), id),
              std::filesystem::path("/h/.local/share/com.Velmora.sefaro.agent"));
    EXPECT_EQ(resolve_app_data_dir(lookup({{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}), id),
              std::filesystem::path("/h/.local/share/com.Velmora.sefaro.agent"));
    // HOME has to be absolute too; with no usable variable there is no folder, not a guess.
    EXPECT_FALSE(resolve_app_data_dir(lookup({{"HOME", "h"}}), id).has_value());
    EXPECT_FALSE(resolve_app_data_dir(lookup({}), id).has_value());
}

TEST(SingleInstanceBase, UsesTheRuntimeFolderElseTheUserIdInTheName) {
    // The root folder is absolute and exists, so it is used and the name stays without the user id
    // 42.
    EXPECT_EQ(single_instance_base(lookup({{"XDG_RUNTIME_DIR", "/"}}), "app", 42),
              std::filesystem::path("/app"));
    const auto fallback =
        single_instance_base(lookup({{"XDG_RUNTIME_DIR", "relative"}}), "app", 42);
    // Only the file name is compared, because the test does not fix which folder the fallback
    // uses.
    EXPECT_EQ(fallback.filename(), "app-42");
    EXPECT_EQ(
        single_instance_base(lookup({{"XDG_RUNTIME_DIR", "/no/such/dir"}}), "app", 7).filename(),
        "app-7");
}

// The first flag says root, the second that there is a GPU device; {true, false} in the tests
// below is therefore root without a GPU.
constexpr Machine kRootWithGpu{true, true};
constexpr Machine kUserWithGpu{false, true};

TEST(WebEngineEnv, RendersInSoftwareWithoutAGpuDevice) {
    auto plain = settings_of(plan_webengine_env(lookup({}), {true, false}));
    // Indexing with [] adds an empty entry for a missing name, so the checks that a setting is
    // absent use count() instead.
    EXPECT_EQ(plain["QT_QUICK_BACKEND"], "software");
    EXPECT_EQ(plain["QT_XCB_GL_INTEGRATION"], "none");
    EXPECT_NE(plain["QTWEBENGINE_CHROMIUM_FLAGS"]->find("--disable-gpu"), std::string::npos);

    // A value the user has set for the GL integration is left alone: the plan has no entry for it.
    auto own_integration = settings_of(
        plan_webengine_env(lookup({{"QT_XCB_GL_INTEGRATION", "xcb_egl"}}), {true, false}));
    EXPECT_EQ(own_integration.count("QT_XCB_GL_INTEGRATION"), 0u);

    // Choosing another backend switches off the whole software set-up, not just its own variable:
    // the GL integration stays untouched and --disable-gpu is not added, even without a GPU.
    auto chosen =
        settings_of(plan_webengine_env(lookup({{"QT_QUICK_BACKEND", "opengl"}}), {true, false}));
    EXPECT_EQ(chosen.count("QT_QUICK_BACKEND"), 0u);
    EXPECT_EQ(chosen.count("QT_XCB_GL_INTEGRATION"), 0u);
    EXPECT_EQ(chosen["QTWEBENGINE_CHROMIUM_FLAGS"]->find("--disable-gpu"), std::string::npos);

    auto gpu = settings_of(plan_webengine_env(lookup({}), kRootWithGpu));
    EXPECT_EQ(gpu.count("QT_QUICK_BACKEND"), 0u);
    EXPECT_EQ(gpu.count("QT_XCB_GL_INTEGRATION"), 0u);
    EXPECT_EQ(gpu["QTWEBENGINE_CHROMIUM_FLAGS"]->find("--disable-gpu"), std::string::npos);
}

TEST(WebEngineEnv, ProgramAndWebProcessesShareTwoMallocArenasUnlessChosen) {
    const auto plan = plan_webengine_env(lookup({}), kRootWithGpu);
    EXPECT_EQ(settings_of(plan)["MALLOC_ARENA_MAX"], "2");
    // The number is given a second time outside the environment because glibc reads
    // MALLOC_ARENA_MAX when a process starts, which is too late for the program already running.
    // With a value chosen by the user, both are left out.
    EXPECT_EQ(plan.malloc_arenas, 2);
    const auto chosen = plan_webengine_env(lookup({{"MALLOC_ARENA_MAX", "8"}}), kRootWithGpu);
    EXPECT_EQ(settings_of(chosen).count("MALLOC_ARENA_MAX"), 0u);
    EXPECT_EQ(chosen.malloc_arenas, std::nullopt);
}

TEST(WebEngineEnv, SandboxIsOffOnlyForRoot) {
    EXPECT_EQ(
        settings_of(plan_webengine_env(lookup({}), kRootWithGpu))["QTWEBENGINE_DISABLE_SANDBOX"],
        "1");
    // An ordinary user asks for no sandbox in both ways, by variable and by switch, and neither
    // may get through.
    auto user =
        settings_of(plan_webengine_env(lookup({{"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                                               {"QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox"}}),
                                       kUserWithGpu));
    EXPECT_EQ(user["QTWEBENGINE_DISABLE_SANDBOX"], std::nullopt);
    EXPECT_EQ(user["QTWEBENGINE_CHROMIUM_FLAGS"]->find("--no-sandbox"), std::string::npos);
}

TEST(WebEngineEnv, AppendsOurSwitchesKeepsOthersAndDropsRemoteDebugging) {
    const auto plan = plan_webengine_env(
        lookup(
            {{"QTWEBENGINE_CHROMIUM_FLAGS",
              "--enable-logging  --remote-debugging-port=9222 --remote-debugging-address=0.0.0.0 "
              "--disable-renderer-backgrounding"}}),
        kRootWithGpu);
    // The switches given come first, in their order and with the double space reduced to one,
    // followed by the added ones. The two remote debugging switches are gone.
    EXPECT_EQ(settings_of(plan)["QTWEBENGINE_CHROMIUM_FLAGS"],
              "--enable-logging --disable-renderer-backgrounding "
              "--disable-background-timer-throttling --disable-backgrounding-occluded-windows "
              "--js-flags=--heap-growing-percent=50,--no-short-builtin-calls "
              "--disable-features=AudioServiceOutOfProcess");
    // One warning for each of the two dropped switches.
    EXPECT_EQ(plan.warnings.size(), 2u);
    // Nobody asked for remote debugging by variable here, so the plan does not mention it.
    EXPECT_EQ(settings_of(plan).count("QTWEBENGINE_REMOTE_DEBUGGING"), 0u);
}

// Two V8 flags in one switch: comma-separated, or quoted (Qt WebEngine keeps a quoted value whole).
class JavaScriptFlagsGiven : public ::testing::TestWithParam<const char*> {};

TEST_P(JavaScriptFlagsGiven, ReplaceOursAndPassUnchanged) {
    const auto flags =
        settings_of(plan_webengine_env(lookup({{"QTWEBENGINE_CHROMIUM_FLAGS", GetParam()}}),
                                       kRootWithGpu))["QTWEBENGINE_CHROMIUM_FLAGS"];
    // A search with rfind that may only match at position 0 tests for a prefix: the given text
    // must open the result unchanged.
    EXPECT_EQ(flags->rfind(GetParam(), 0), 0u);
    // The added V8 flags are left out altogether, not merged into those given.
    EXPECT_EQ(flags->find("heap-growing-percent"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Values, JavaScriptFlagsGiven,
                         ::testing::Values("--js-flags=--expose-gc",
                                           "--js-flags=--expose-gc,--max-semi-space-size=4",
                                           "--js-flags=\"--expose-gc --max-semi-space-size=4\""));

TEST(WebEngineEnv, AudioServiceJoinsFeaturesGivenDisabled) {
    const auto flags = [](const char* given) {
        // Copies the text out of the temporary map, so the result stays valid after this
        // statement.
        return *settings_of(plan_webengine_env(lookup({{"QTWEBENGINE_CHROMIUM_FLAGS", given}}),
                                               kRootWithGpu))["QTWEBENGINE_CHROMIUM_FLAGS"];
    };
    // The added feature joins the given list after a comma. An empty list, checked next, must not
    // leave a comma in front.
    EXPECT_NE(flags("--disable-features=WebUSB")
                  .find("--disable-features=WebUSB,AudioServiceOutOfProcess"),
              std::string::npos);
    EXPECT_NE(flags("--disable-features=").find("--disable-features=AudioServiceOutOfProcess"),
              std::string::npos);
    // The given switch stands at position 0, so a search from position 1 finds only a second one,
    // which must not exist.
    EXPECT_EQ(flags("--disable-features=WebUSB").find("--disable-features", 1), std::string::npos);
}

struct DebuggingCase {
    const char* requested;
    // No value means that the request is refused.
    std::optional<std::string> granted;
};

class RemoteDebugging : public ::testing::TestWithParam<DebuggingCase> {};

TEST_P(RemoteDebugging, OnlyLoopback) {
    const auto plan = plan_webengine_env(
        lookup({{"QTWEBENGINE_REMOTE_DEBUGGING", GetParam().requested}}), kUserWithGpu);
    // at() throws if the name is missing, so a refused request must still be in the plan, as an
    // entry without a value.
    EXPECT_EQ(settings_of(plan).at("QTWEBENGINE_REMOTE_DEBUGGING"), GetParam().granted);
    // A warning belongs to every refusal, and a granted request gives none.
    EXPECT_EQ(plan.warnings.empty(), GetParam().granted.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Values, RemoteDebugging,
    ::testing::Values(DebuggingCase{"9222", "127.0.0.1:9222"},
                      DebuggingCase{"127.0.0.1:9333", "127.0.0.1:9333"},
                      DebuggingCase{"0.0.0.0:9222", std::nullopt},
                      DebuggingCase{"192.168.1.2:9222", std::nullopt},
                      DebuggingCase{"localhost:9222", std::nullopt},
                      DebuggingCase{"[::]:9222", std::nullopt}, DebuggingCase{"0", std::nullopt},
                      DebuggingCase{"65536", std::nullopt},
                      DebuggingCase{"9222 --remote-debugging-address=0.0.0.0", std::nullopt},
                      DebuggingCase{"", std::nullopt}));

TEST(SanitizeArguments, DropsSmuggledChromiumSwitches) {
    // The Qt option -platform keeps its value xcb. --remote-debugging-port=1 stands before
    // --webEngineArgs and must go as well, so the filter cannot rely on that marker alone; the
    // marker itself is also removed.
    EXPECT_EQ(sanitize_arguments({"velmora-desk", "-platform", "xcb", "--remote-debugging-port=1",
                                  "--webEngineArgs", "--remote-debugging-address=0.0.0.0",
                                  "--no-sandbox"}),
              (std::vector<std::string>{"velmora-desk", "-platform", "xcb"}));
}

TEST(WindowState, RoundTripsWithoutDecorations) {
    using namespace window_state;
    const SavedStates states = {{"main", {{10, 20, 1000, 700}, true, false, false, true}}};
    const auto value = states_to_json(states, 47);
    // With these flags the decoration state must not reach the saved JSON.
    EXPECT_FALSE(value["main"].contains("decorated"));
    const auto back = states_from_json(value);
    // Stops here if the entry is missing, because at() below would throw.
    ASSERT_EQ(back.count("main"), 1u);
    EXPECT_EQ(back.at("main").geometry.width, 1000);
    EXPECT_TRUE(back.at("main").maximized);
    EXPECT_FALSE(back.at("main").visible);
}

TEST(WindowState, SkipsMalformedEntries) {
    using namespace window_state;
    // Each entry is judged alone, so bad ones do not cost the good one. "main" has a width of 0,
    // "a" is not an object and "b" has a fractional width. "ok" has a negative x, which is valid:
    // a screen can lie to the left of the main one.
    const auto states = states_from_json(nlohmann::json::parse(
        R"({"main":{"x":1,"y":2,"width":0,"height":5},"a":"text","b":{"x":1,"y":2,"width":3.5,"height":4},
            "ok":{"x":-5,"y":2,"width":30,"height":40}})"));
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(states.count("ok"), 1u);
    // A root that is not an object counts as no saved windows, not as an error.
    EXPECT_TRUE(states_from_json(nlohmann::json::array()).empty());
}

TEST(WindowState, RestorePlanFollowsTheFlags) {
    using namespace window_state;
    const std::vector<Rect> screens = {{0, 0, 1920, 1080}};
    SavedWindow saved{{100, 50, 1000, 700}, true, true, true, false};
    auto plan = plan_restore(saved, 47, screens);
    // Both must be present before the position is read on the next line.
    ASSERT_TRUE(plan.size && plan.position);
    EXPECT_EQ(plan.position->x, 100);
    EXPECT_TRUE(plan.maximize && plan.fullscreen && plan.show);

    // The saved window is maximized and fullscreen and its position is on screen, but none of this
    // is restored unless its flag is given.
    plan = plan_restore(saved, kSize | kVisible, screens);
    EXPECT_FALSE(plan.position || plan.maximize || plan.fullscreen);

    saved.visible = false;  // a remembered hidden window is not hidden again
    EXPECT_FALSE(plan_restore(saved, 47, screens).show);

    saved.geometry = {5000, 5000, 800, 600};  // no longer on any screen
    EXPECT_FALSE(plan_restore(saved, 47, screens).position.has_value());
    // The screens affect only the position: the size of 800 by 600 is still restored.
    EXPECT_TRUE(plan_restore(saved, 47, screens).size.has_value());
}

struct UrlCase {
    const char* url;
    bool openable;
};

class ShellOpenUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ShellOpenUrl, OnlyHttpAndHttps) {
    // Adds the address to the failure message, since the generated test names carry only a number.
    EXPECT_EQ(is_openable_url(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ShellOpenUrl,
    ::testing::Values(UrlCase{"https://example.com/a?b=c", true},
                      UrlCase{"HTTP://Example.com", true}, UrlCase{"http://127.0.0.1:8080/", true},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"mailto:a@b.c", false},
                      UrlCase{"nimbrel://localhost/index.html", false},
                      UrlCase{"/usr/bin/xterm", false}, UrlCase{"https:relative", false},
                      UrlCase{"https://", false}, UrlCase{"https://user@evil.example/", false},
                      UrlCase{"https://a.example/ b", false},
                      UrlCase{"https://a.example/\n", false}));

struct JsonCase {
    const char* text;
    std::optional<std::string> expected;  // the parsed value written back; nothing: rejected
};

class PageJsonText : public ::testing::TestWithParam<JsonCase> {};

TEST_P(PageJsonText, RepairsInsteadOfFailing) {
    const auto parsed = parse_json_text(GetParam().text);
    // Ends the test when only one side has a value, so below this line a parsed result means that
    // `expected` can be read too.
    ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value()) << GetParam().text;
    if (parsed) {
        EXPECT_EQ(to_json_text(*parsed), *GetParam().expected);
    }
}

// Broken characters are repaired, broken structure is not. In C3 28 only the first byte is
// replaced and 28 stays as "("; ED A0 80, a surrogate written as UTF-8, gives one U+FFFD per byte.
// An escaped backslash before ud800 is plain text and stays. 18446744073709551615 is the largest
// unsigned 64-bit number and must not lose digits by becoming a floating-point value. Cut-off
// texts, an empty one and a string without its closing quote are rejected.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageJsonText,
    ::testing::Values(JsonCase{R"({"a":"\ud800"})", "{\"a\":\"\xEF\xBF\xBD\"}"},
                      JsonCase{R"(["\udc00\ud800x"])", "[\"\xEF\xBF\xBD\xEF\xBF\xBDx\"]"},
                      JsonCase{R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]"},
                      JsonCase{R"(["\\ud800"])", R"(["\\ud800"])"},
                      JsonCase{"[\"\xC3\x28\"]", "[\"\xEF\xBF\xBD(\"]"},
                      JsonCase{"[\"\xED\xA0\x80\"]", "[\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"]"},
                      JsonCase{R"({"n":18446744073709551615})", R"({"n":18446744073709551615})"},
                      JsonCase{R"({"a":)", std::nullopt}, JsonCase{"", std::nullopt},
                      JsonCase{R"("\ud800)", std::nullopt}));

}  // namespace
}  // namespace nimbrel
