#pragma once

#include <string>
#include <vector>

#include "agent_status.h"
#include "nimbrel/base/app_handle.h"
#include "tray_menu.h"

namespace velmora::tray {

// "✓ " before the label of the current status, the bare label otherwise.
std::string status_menu_label(AgentStatus status, AgentStatus current);

// The four statuses (the current one marked and disabled, all disabled while signed out), the
// mobile-notify switch, a separator and "退出程序".
std::vector<nimbrel::TrayMenuItem> build_tray_menu(AgentStatus current, bool logged_in,
                                                   bool mobile_push_with_desktop);

// A chosen item of the native menu: quit, or a change asked of the main window.
void on_tray_menu_event(nimbrel::AppHandle& app, TrayState& state, const std::string& item_id);

// A status or mobile-notify item as a request; a refusal is neither shown nor logged.
void on_native_tray_menu_item(nimbrel::AppHandle& app, TrayState& state,
                              const std::string& item_id);

// A released left button restores the main window; a released right button opens the popup
// once its page has taken over (otherwise the attached native menu opens by itself).
void on_tray_icon_event(nimbrel::AppHandle& app, TrayState& state,
                        const nimbrel::TrayIconEvent& event);

// The popup gives way: it counts as not ready and the native menu is attached again (the icon,
// or nullptr when there is none), until the popup's page reports anew.
nimbrel::TrayIconHandle* return_to_native_tray_menu(nimbrel::AppHandle& app, TrayState& state);

// The popup gave way: the native menu is attached again and opened at the pointer.
void show_native_tray_menu(nimbrel::AppHandle& app, TrayState& state);

// Page-process-end hook part: the popup's page is gone (an empty box until it is loaded again),
// so the popup hides and right clicks open the native menu until the reloaded page reports.
void on_popup_page_process_end(nimbrel::AppHandle& app, TrayState& state,
                               nimbrel::WindowHandle& window);

}  // namespace velmora::tray
