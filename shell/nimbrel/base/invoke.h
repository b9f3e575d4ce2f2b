#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app_handle.h"
#include "command_args.h"

namespace nimbrel {

// Refusal of a framework operation that the calling window may not use.
inline constexpr std::string_view kOperationNotAllowed = "operation not allowed";
// An allowed framework operation that this framework does not offer.
inline constexpr std::string_view kOperationNotSupported = "operation not supported";

// The answer channel of one page call: resolves or rejects once; an answer for a page that has
// reloaded since the call is dropped. Values keep the key order they were built with, so a
// record reaches the page with its keys in its own order.
class Responder {
  public:
    virtual ~Responder() = default;
    virtual void resolve(const nlohmann::ordered_json& value) = 0;
    virtual void reject(const nlohmann::ordered_json& value) = 0;
    // A payload for one of the calling page's callbacks, before or after the answer; dropped
    // once that page has been replaced.
    virtual void callback(uint64_t callback_id, const nlohmann::ordered_json& payload) = 0;
};

// One call from a page: its command, its arguments and the window whose web view sent it. A
// call whose body is raw bytes instead of a JSON object has no arguments to read.
struct Invoke {
    std::string command;
    nlohmann::json args;
    bool bytes_payload = false;
    WindowHandle& window;
    std::shared_ptr<Responder> responder;
};

// The call's arguments, for the readers of command_args.h.
inline CommandArgs args_of(const Invoke& call) {
    return {call.command, call.args, call.bytes_payload};
}

// The shell's handler for commands that belong to no plug-in; false when it does not know the
// command (the bridge then answers "Command … not found").
using InvokeHandler = std::function<bool(AppHandle&, Invoke&)>;

}  // namespace nimbrel
