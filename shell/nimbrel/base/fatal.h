#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "window_handle.h"

namespace nimbrel {

// Exit code of every fatal start-up path.
inline constexpr int kFatalExitCode = 101;

// Writes the line to standard error and ends the process with kFatalExitCode.
[[noreturn]] void fatal_exit(std::string_view line);

// "Failed to setup app: " followed by the error.
[[noreturn]] void fail_setup(std::string_view error);

// Runs the set-up hook; an error it returns ends start-up as a failed set-up.
void run_setup_hook(const std::function<MaybeError()>& hook);

}  // namespace nimbrel
