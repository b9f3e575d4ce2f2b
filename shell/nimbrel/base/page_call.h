#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace nimbrel {

// One call's text is at most this many bytes: the largest call of the system, a 2 MiB sound as
// a JSON array of numbers, takes a little over 8 MiB.
inline constexpr size_t kMaxPageCallBytes = size_t{9} * 1024 * 1024;
// No command has a longer name; a refusal never repeats a longer one.
inline constexpr size_t kMaxCommandNameBytes = 128;

inline constexpr std::string_view kCallTooLarge = "call too large";
inline constexpr std::string_view kCallTooDeep = "call arguments nested too deeply";
inline constexpr std::string_view kCommandNameTooLong = "command name too long";

// Where an answer goes: the call's id within its document, and that document's own id.
struct CallAddress {
    nlohmann::json id;
    std::string page_id;
};

// A call as the page sent it: {id, pageId, cmd, args}, or {id, pageId, cmd, bytes: true} for a
// raw bytes body.
struct PageCall {
    CallAddress address;
    std::string command;
    nlohmann::json args;
    bool bytes_payload = false;
};

// A call that is refused at once with the reason, before anything of it is copied.
struct RefusedCall {
    CallAddress address;
    std::string reason;
};

// Nothing (std::monostate) when the text names no address to answer to.
using PageCallReading = std::variant<std::monostate, PageCall, RefusedCall>;

// Reads one call's text from the page transport. A text over kMaxPageCallBytes is not parsed
// at all: its address is looked for in its head only (the page global writes id and pageId
// first).
PageCallReading read_page_call(std::string_view text);

}  // namespace nimbrel
