#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nimbrel/base/app_handle.h"
#include "nimbrel/base/events.h"

namespace velmora::core {

inline constexpr const char* kMainWindow = "main";

// Page-load hook: every load of every window writes "nimbrel.page_load" twice.
/// The address with the value of the one-time back-office ticket ("loginTicket") replaced, for
/// logs.
std::string redact_login_ticket(std::string_view url);

void log_page_load(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                   const nimbrel::PageLoadEvent& event);

// Window-event hook: a close request of "main" only hides it.
void hide_main_on_close(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                        nimbrel::WindowEvent& event);

// Writes the key, then unminimises, shows and focuses "main"; never fails.
void show_main_window(nimbrel::AppHandle& app, std::string_view key);

// Single-instance callback: a second start only brings the running main window back.
void on_single_instance(nimbrel::AppHandle& app, const std::vector<std::string>& arguments,
                        const std::string& working_directory);

}  // namespace velmora::core
