#pragma once

#include <string>

namespace nimbrel {

// Events the framework sends to the page of the window they concern.
inline constexpr const char* kResizedEvent = "nimbrel://resize";
inline constexpr const char* kCloseRequestedEvent = "nimbrel://close-requested";
// Sent to the requesting window once a page download has been written, cancelled or has failed:
// {fileName, state "completed" | "cancelled" | "failed", error?}.
inline constexpr const char* kDownloadFinishedEvent = "download:finished";

enum class PageLoadPhase { Started, Finished };

struct PageLoadEvent {
    std::string url;
    PageLoadPhase phase;
};

// The end of a page's web process (a crash, the out-of-memory killer): the engine's reason
// ("normal", "abnormal", "crashed" or "killed") and the process's exit code. The window keeps
// its last frame and its page does nothing until it is loaded again.
struct PageProcessEnd {
    std::string reason;
    int exit_code = 0;
};

// An event of a window, handed to the window-event hook. A close request can be prevented.
class WindowEvent {
  public:
    enum class Kind { CloseRequested, FocusLost };

    explicit WindowEvent(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    void prevent_close() { close_prevented_ = true; }
    bool close_prevented() const { return close_prevented_; }

  private:
    Kind kind_;
    bool close_prevented_ = false;
};

}  // namespace nimbrel
