#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "notify/sound_player.h"

namespace velmora::notify::linux_desktop {

// The exit code a process gets when it ran past its time limit and was killed.
inline constexpr int kTimedOutExitCode = 124;

// Starts the program (found on PATH) with these arguments, never through a shell, feeds it the
// input on standard input, and waits for its end: its exit code (128 + signal when a signal ended
// it), or the error text of a failed start. Output goes nowhere.
ProcessOutcome run_process(const std::vector<std::string>& argv,
                           const std::optional<std::string>& input = std::nullopt,
                           std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace velmora::notify::linux_desktop
