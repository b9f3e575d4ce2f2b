#pragma once

#include <cstddef>
#include <functional>

#include "nimbrel/base/app_config.h"

namespace velmora::app {

inline constexpr size_t kConfigThreadStackSize = size_t{8} * 1024 * 1024;
inline constexpr const char* kConfigThreadName = "generated nimbrel context creation";

// Runs the body on a thread of its own with the given stack and waits for it. A thread that
// cannot be created, or a body that throws, ends the process with the fatal exit code.
nimbrel::AppContext build_context_on_thread(const std::function<nimbrel::AppContext()>& body,
                                            size_t stack_size = kConfigThreadStackSize);

}  // namespace velmora::app
