#pragma once

#include <string_view>

namespace velmora::tray {

// The agent's reception status as the shell knows it.
enum class AgentStatus { Online = 0, Busy = 1, Away = 2, Offline = 3 };

// "online", "busy", "away", "offline": what the tray state stores and the tray exchanges carry.
std::string_view status_name(AgentStatus status);

// "在线", "忙碌", "离开", "离线": what the tooltip and the menus show.
std::string_view status_label(AgentStatus status);

// A status text trimmed and lower-cased; the labels "在线", "忙碌", "离开" and "离线" count too,
// anything else is offline.
AgentStatus parse_agent_status(std::string_view text);

}  // namespace velmora::tray
