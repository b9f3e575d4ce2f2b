#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "nimbrel/base/app_handle.h"

namespace velmora::core {

inline constexpr const char* kDiagnosticsFile = "diagnostics.jsonl";

// Whole milliseconds since 1970; 0 for a time before 1970.
uint64_t timestamp_ms(std::chrono::system_clock::time_point now);

// One log line, ended by "\n": {"detail":…,"event":…,"ts":…}, keys sorted at every level, raw
// UTF-8; an absent or null detail becomes {}.
std::string diagnostic_line(std::string_view event, const std::optional<nlohmann::json>& detail,
                            uint64_t ts);

// Appends one line to the log in the folder, creating both when missing. Never fails the caller:
// a line that cannot be written is lost.
void append_diagnostic(const std::filesystem::path& dir, std::string_view event,
                       const std::optional<nlohmann::json>& detail,
                       std::chrono::system_clock::time_point now);

void write_diagnostic(const nimbrel::AppHandle& app, std::string_view event,
                      const std::optional<nlohmann::json>& detail = std::nullopt);

// What a page records through "log_diagnostic": a key and an optional detail (none when absent
// or null).
struct DiagnosticPayload {
    std::string event;
    std::optional<nlohmann::json> detail;
};

// The body of "log_diagnostic": writes the line; whatever happens to it, the call succeeded.
void log_diagnostic(const nimbrel::AppHandle& app, const DiagnosticPayload& payload);

}  // namespace velmora::core
