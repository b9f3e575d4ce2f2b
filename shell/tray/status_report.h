#pragma once

#include "nimbrel/base/command_args.h"
#include "nimbrel/base/commands.h"
#include "tray_menu.h"

namespace nimbrel {

// "trayState": {scope, mobilePushWithDesktop} or the array [scope, mobilePushWithDesktop].
template <>
struct ArgKind<velmora::tray::ReportState> {
    static velmora::tray::ReportState read(const nlohmann::json& value);
};

}  // namespace nimbrel

namespace velmora::tray {

inline constexpr const char* kAgentStatusEvent = "agent:status";
inline constexpr const char* kTooltipPrefix = "Velmora客服 · ";
inline constexpr const char* kIconDecodeFailed = "读取 Windows 托盘图标失败：";
inline constexpr const char* kIconSetFailed = "更新 Windows 托盘状态图标失败：";
inline constexpr const char* kMenuAttachFailed = "应用 Windows 托盘状态菜单失败：";

// The tray icon drawn for the status from a fresh decode of the base image, or the error text
// (the decoder's with its prefix, the drawing's as it is).
std::variant<nimbrel::Icon, std::string> draw_status_icon(nimbrel::AppHandle& app,
                                                          AgentStatus status);

// "report_status" from "main": stores the report, redraws icon, native menu (while the popup
// has not taken over) and tooltip, then announces "agent:status" with the text as received.
nimbrel::Answer report_status(TrayState& state, const nimbrel::CommandContext& context,
                              const nimbrel::CommandArgs& call);

}  // namespace velmora::tray
