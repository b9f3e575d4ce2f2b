#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "invoke.h"

namespace nimbrel {

// The answer of one command: success with JSON null or a record, or failure with one text.
struct Answer {
    bool ok = true;
    nlohmann::ordered_json value;

    static Answer null() { return {true, nullptr}; }
    static Answer record(nlohmann::ordered_json record) { return {true, std::move(record)}; }
    static Answer error(std::string text) { return {false, std::move(text)}; }
};

// The answer channel of one call, owned by whoever answers it: a body may keep it and answer
// later from any thread. Only the first answer counts; progress may go before it.
class AnswerHandle {
  public:
    explicit AnswerHandle(std::shared_ptr<Responder> responder)
        : responder_(std::move(responder)) {}

    void send(const Answer& answer) const;
    // A payload for the calling page's callback (an id from transformCallback).
    void progress(uint64_t callback_id, const nlohmann::ordered_json& payload) const;

  private:
    std::shared_ptr<Responder> responder_;
};

// A call whose body answers later: everything it needs is owned, nothing borrowed from the page
// bridge's call, so it may move to a worker.
struct CommandCall {
    std::string command;
    nlohmann::json args;
    bool bytes_payload = false;
    std::string window_label;
    AnswerHandle answer;

    CommandArgs view() const { return {command, args, bytes_payload}; }
};

// What a body gets besides its arguments.
struct CommandContext {
    AppHandle& app;
    WindowHandle& window;
};

// A body that answers before it returns.
using AnswerNow = std::function<Answer(const CommandContext&, const CommandArgs&)>;
// A body that takes the call over and answers through its handle, now or later. Arguments read
// before it hands the call on are refused as usual when they throw ArgumentRejected.
using AnswerLater = std::function<void(const CommandContext&, CommandCall)>;

// One command: its name, the windows whose pages may call it, the argument keys it reads (for the
// fuzz dictionary and the documentation) and its body.
struct CommandRow {
    std::string name;
    std::vector<std::string> windows;
    std::vector<std::string> arguments;
    std::variant<AnswerNow, AnswerLater> body;
};

using CommandTable = std::vector<CommandRow>;

// The window gate and the dispatcher over one table of rows.
class CommandDispatcher {
  public:
    // `full_window` is told that an unknown name is not found; any other window only ever gets
    // `refusal` for a name its row does not list it for, so it learns nothing of the table.
    CommandDispatcher(CommandTable table, std::string full_window, std::string refusal);

    // The refusal text, or nothing when the window may go on with the call.
    std::optional<std::string> gate(std::string_view label, std::string_view command) const;
    // The gate, then the body. False when the name is no row (the bridge answers "not found").
    bool handle(AppHandle& app, Invoke& call) const;
    // The body alone, without the gate. False when the name is no row.
    bool run(AppHandle& app, Invoke& call) const;

    const CommandTable& table() const { return table_; }
    const CommandRow* find(std::string_view command) const;

  private:
    CommandTable table_;
    std::string full_window_;
    std::string refusal_;
};

// The areas' tables one after the other.
CommandTable join_tables(std::vector<CommandTable> tables);

}  // namespace nimbrel
