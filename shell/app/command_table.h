#pragma once

#include "core/titlebar_color.h"
#include "images/platform.h"
#include "nimbrel/base/commands.h"
#include "notify/platform.h"
#include "shared_state.h"

namespace velmora::app {

inline constexpr const char* kWindowCommandRefused = "不允许的窗口命令";

// What the areas' commands get from the platform layers; the program hands the Linux ones, the
// tests their fakes.
struct Platform {
    core::CaptionColorizer& caption;
    // Toasts, notice sounds and speech; without it only the toast-click hand-over is offered.
    const notify::Platform* notify = nullptr;
    // The image download, decoding, clipboard write and save grant; without it no image commands.
    const images::Platform* images = nullptr;
};

// Every area's rows: the one list the dispatcher, the window gate, the tests and the fuzz target
// read.
nimbrel::CommandTable command_table(SharedState& state, const Platform& platform);

// The gate and dispatcher over that list: "main" may call every row and hears "Command NAME not
// found" for other names; any other window only its rows, else "不允许的窗口命令".
nimbrel::CommandDispatcher command_dispatcher(SharedState& state, const Platform& platform);

}  // namespace velmora::app
