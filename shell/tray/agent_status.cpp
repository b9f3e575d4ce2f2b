#include "agent_status.h"

#include <array>
#include <string>

#include "core/white_space.h"

namespace velmora::tray {

namespace {

struct StatusEntry {
    AgentStatus status;
    std::string_view name;
    std::string_view label;
};

constexpr std::array<StatusEntry, 4> kStatuses = {{
    {AgentStatus::Online, "online", "在线"},
    {AgentStatus::Busy, "busy", "忙碌"},
    {AgentStatus::Away, "away", "离开"},
    {AgentStatus::Offline, "offline", "离线"},
}};

// ASCII lower-casing matches exactly what full Unicode lower-casing would: no other character
// lower-cases into the letters of the four names, and the labels have no case.
std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

}  // namespace

std::string_view status_name(AgentStatus status) {
    return kStatuses[static_cast<size_t>(status)].name;
}

std::string_view status_label(AgentStatus status) {
    return kStatuses[static_cast<size_t>(status)].label;
}

AgentStatus parse_agent_status(std::string_view text) {
    const std::string lowered = lower_ascii(core::trim_white_space(text));
    for (const auto& candidate : kStatuses) {
        if (lowered == candidate.name || lowered == candidate.label) return candidate.status;
    }
    return AgentStatus::Offline;
}

}  // namespace velmora::tray
