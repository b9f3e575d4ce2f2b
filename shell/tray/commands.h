#pragma once

#include "nimbrel/base/commands.h"
#include "tray_menu.h"

namespace velmora::tray {

inline constexpr const char* kWindowRefused = "不允许的窗口";

// "tray_menu_action" and "tray_menu_snapshot" for the popup, "report_status" and
// "complete_tray_action" for "main".
// The gate lets "main" through to the popup's two, whose bodies refuse it after reading their
// arguments. The state outlives the table.
nimbrel::CommandTable commands(TrayState& state);

}  // namespace velmora::tray
