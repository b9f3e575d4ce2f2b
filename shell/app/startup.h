#pragma once

#include "nimbrel/base/app_config.h"

namespace velmora::app {

// The window-state plug-in keeps size, position, maximised, visible and full-screen state.
inline constexpr unsigned kWindowStateFlags = 47;

// Runs only on the configuration thread.
nimbrel::AppContext create_generated_context();

// The whole start-up: assembles the application, builds the configuration on its own thread,
// builds the application and runs the event loop. Returns the event loop's exit code.
int run_shell(int argc, char** argv);

int app_main(int argc, char** argv);

}  // namespace velmora::app
