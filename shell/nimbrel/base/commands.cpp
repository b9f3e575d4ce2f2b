/*
 * Routes a page's call to the table row of its name and carries the answer back through the call's
 * responder. handle asks gate first and either rejects with the refusal text or goes on to run,
 * which calls the row's body. An AnswerNow body returns its answer for run to send, while an
 * AnswerLater body gets its own copy of the call and answers through the handle. False means that
 * no row has the name and nothing was sent.
 */
#include "commands.h"

#include <algorithm>

namespace nimbrel {

void AnswerHandle::send(const Answer& answer) const {
    if (answer.ok) {
        responder_->resolve(answer.value);
    } else {
        responder_->reject(answer.value);
    }
}

void AnswerHandle::progress(uint64_t callback_id, const nlohmann::ordered_json& payload) const {
    responder_->callback(callback_id, payload);
}

CommandDispatcher::CommandDispatcher(CommandTable table, std::string full_window,
                                     std::string refusal)
    : table_(std::move(table)),
      full_window_(std::move(full_window)),
      refusal_(std::move(refusal)) {}

const CommandRow* CommandDispatcher::find(std::string_view command) const {
    // With duplicate names the first row wins, for the gate and the body alike.
    const auto it = std::find_if(table_.begin(), table_.end(),
                                 [&](const CommandRow& row) { return row.name == command; });
    return it == table_.end() ? nullptr : &*it;
}

std::optional<std::string> CommandDispatcher::gate(std::string_view label,
                                                   std::string_view command) const {
    const CommandRow* row = find(command);
    if (row == nullptr) {
        if (label == full_window_) return std::nullopt;
        return refusal_;
    }
    // The full window has no shortcut for a known name: it too must be listed in the row.
    if (std::find(row->windows.begin(), row->windows.end(), label) != row->windows.end()) {
        return std::nullopt;
    }
    return refusal_;
}

bool CommandDispatcher::handle(AppHandle& app, Invoke& call) const {
    if (auto refusal = gate(call.window.label(), call.command)) {
        call.responder->reject(*refusal);
        return true;
    }
    return run(app, call);
}

bool CommandDispatcher::run(AppHandle& app, Invoke& call) const {
    const CommandRow* row = find(call.command);
    if (row == nullptr) return false;
    const AnswerHandle answer(call.responder);
    const CommandContext context{app, call.window};
    try {
        if (const auto* now = std::get_if<AnswerNow>(&row->body)) {
            answer.send((*now)(context, args_of(call)));
        } else {
            std::get<AnswerLater>(row->body)(
                context, CommandCall{call.command, call.args, call.bytes_payload,
                                     call.window.label(), answer});
        }
    } catch (const ArgumentRejected& rejected) {
        // Only this exception becomes an answer; anything else a body throws passes on to the
        // caller.
        answer.send(Answer::error(rejected.what()));
    }
    return true;
}

CommandTable join_tables(std::vector<CommandTable> tables) {
    CommandTable joined;
    for (auto& table : tables) {
        for (auto& row : table) joined.push_back(std::move(row));
    }
    return joined;
}

}  // namespace nimbrel
