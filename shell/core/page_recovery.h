#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "nimbrel/base/app_handle.h"
#include "nimbrel/base/events.h"

namespace velmora::core {

inline constexpr std::size_t kMaxPageReloads = 3;
inline constexpr uint64_t kPageReloadSpanMs = 60'000;

// After a window's web process ended its window shows the last frame and nothing works: each
// end is logged ("nimbrel.page_process_ended" {label, reason, exitCode, reload}) and the page is
// loaded again, at most kMaxPageReloads times within kPageReloadSpanMs per window. A page that
// keeps ending is left alone ("nimbrel.page_reload_given_up") and the agent is offered a
// restart of the program, once per window.
class PageRecovery {
  public:
    // Milliseconds of a clock that never goes back.
    explicit PageRecovery(std::function<uint64_t()> now_ms);

    // Page-process-end hook.
    void on_page_process_end(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                             const nimbrel::PageProcessEnd& end);

  private:
    std::function<uint64_t()> now_ms_;
    std::map<std::string, std::deque<uint64_t>> reloads_;  // by label, oldest first
    std::set<std::string> given_up_;
};

// The native message's text for a window whose page was given up.
std::string page_given_up_text(const std::string& label);

}  // namespace velmora::core
