#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "nimbrel/base/app_handle.h"
#include "nimbrel/base/command_args.h"
#include "shared_state.h"

namespace velmora::core {

inline constexpr const char* kWindowCommandRefused = "不允许的窗口命令";
inline constexpr const char* kWindowRefused = "不允许的窗口";

// The answer of one command: success with JSON null or a record, or failure with one text.
struct Answer {
    bool ok = true;
    nlohmann::ordered_json value;

    static Answer null() { return {true, nullptr}; }
    static Answer record(nlohmann::ordered_json record) { return {true, std::move(record)}; }
    static Answer error(std::string text) { return {false, std::move(text)}; }
};

// What the bridge supplies besides the JSON arguments.
struct CommandContext {
    nimbrel::AppHandle& app;
    nimbrel::WindowHandle& window;
    SharedState& state;
};

// By the calling window's label alone: "main" passes, "tray-menu" only with its two commands,
// any other label never. The refusal text, or nothing when the call may go on.
std::optional<std::string> gate_tray_window_commands(std::string_view label,
                                                     std::string_view command);

// Recognises the command by its exact name, reads its arguments in order, runs its body and
// answers. Nothing when the name is none of the shell's commands.
std::optional<Answer> dispatch_command(const CommandContext& context,
                                       const nimbrel::CommandArgs& call);

}  // namespace velmora::core
