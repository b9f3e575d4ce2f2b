#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "nimbrel/base/window_handle.h"

namespace velmora::notify {

// One conversation toast as the desktop is asked to show it.
struct ToastRequest {
    std::string tag;    // the conversation's identity, shared by all its toasts
    std::string group;  // the same for every conversation toast
    std::string title;  // plain text
    std::string body;   // plain text (see toast_body_for_server)
    uint64_t expires_at_ms = 0;
    // Called, on whatever thread delivers it, when the agent clicks the toast.
    std::function<void()> on_activated;
};

// The desktop's notification service. Failures answer the system's error text (see
// toast_error_text) unchanged.
class Toaster {
  public:
    virtual ~Toaster() = default;
    // Main thread. A toast of the same tag and group replaces the one shown.
    virtual nimbrel::MaybeError show(ToastRequest request) = 0;
    // Main thread: every toast of that tag and group.
    virtual nimbrel::MaybeError remove(std::string_view tag, std::string_view group) = 0;
    // Any thread: every toast of the program.
    virtual nimbrel::MaybeError clear() = 0;
};

}  // namespace velmora::notify
