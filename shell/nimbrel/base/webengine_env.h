#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app_paths.h"

namespace nimbrel {

// What the process environment must look like before Qt WebEngine starts.
struct WebEngineEnvPlan {
    struct Setting {
        std::string name;
        std::optional<std::string> value;  // nothing: unset it
    };
    std::vector<Setting> settings;
    std::vector<std::string> warnings;  // printed to standard error
    // The program's own malloc arenas: its C library read the environment before the plan.
    std::optional<int> malloc_arenas;
};

struct Machine {
    bool running_as_root = false;
    bool has_gpu_device = true;
};

// The sandbox is off only for root (Chromium refuses to start as root with it). Our switches are
// appended to QTWEBENGINE_CHROMIUM_FLAGS, whose other switches stay, except remote-debugging ones:
// remote debugging comes only from QTWEBENGINE_REMOTE_DEBUGGING, and only on 127.0.0.1. The page's
// JavaScript heap is collected sooner than the engine would (a --js-flags switch there replaces
// that), and the audio service runs in the program (joined to a --disable-features switch given
// there). Without a
// GPU device, OpenGL would only be emulated on the processor: Qt's software scene graph and
// Chromium's software compositing then start faster and use less memory (unless QT_QUICK_BACKEND
// already chooses), and no OpenGL integration is loaded (unless QT_XCB_GL_INTEGRATION chooses).
// The C library of the program and of its web processes keeps two malloc arenas (unless
// MALLOC_ARENA_MAX chooses).
WebEngineEnvPlan plan_webengine_env(const EnvLookup& env, const Machine& machine);

// This machine: root or not, and whether a GPU device (/dev/dri) is there.
Machine this_machine();

void apply_webengine_env(const WebEngineEnvPlan& plan);

// The command line without Chromium switches smuggled through it (Qt WebEngine reads switches
// after "--webEngineArgs", and remote debugging switches anywhere).
std::vector<std::string> sanitize_arguments(const std::vector<std::string>& arguments);

}  // namespace nimbrel
