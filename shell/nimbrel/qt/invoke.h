#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "nimbrel/base/app_handle.h"

namespace nimbrel {

// Refusal of a framework operation that the calling window may not use.
inline constexpr std::string_view kOperationNotAllowed = "operation not allowed";
// An allowed framework operation that this framework does not offer.
inline constexpr std::string_view kOperationNotSupported = "operation not supported";

// The answer channel of one page call: resolves or rejects once; an answer for a page that has
// reloaded since the call is dropped.
class Responder {
  public:
    virtual ~Responder() = default;
    virtual void resolve(const nlohmann::json& value) = 0;
    virtual void reject(const nlohmann::json& value) = 0;
};

// One call from a page: its command, its arguments and the window whose web view sent it.
struct Invoke {
    std::string command;
    nlohmann::json args;
    WindowHandle& window;
    std::shared_ptr<Responder> responder;
};

// The shell's handler for commands that belong to no plug-in; false when it does not know the
// command (the bridge then answers "Command … not found").
using InvokeHandler = std::function<bool(AppHandle&, Invoke&)>;

}  // namespace nimbrel
