/*
 * Turns the text of one page call into a PageCall, a RefusedCall or nothing. Checks run from cheap
 * to costly: size first, then the parse with its depth limit, then the address, then the command's
 * length. A text that is too large or too deep leaves no parsed value to take an address from, so
 * refuse() scans its head for one.
 */
#include "page_call.h"

#include <optional>

#include "json_text.h"

namespace nimbrel {

namespace {

// The page global writes id and pageId first; a refused text's address is looked for here.
constexpr size_t kAddressHeadBytes = 4096;

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The top-level id and pageId of a text's head, which may be cut anywhere; nothing of the text
// is kept but those two values.
std::optional<CallAddress> read_address(std::string_view text) {
    // The cut can fall inside a multi-byte character, and the parser stops at ill-formed UTF-8.
    const std::string head = repair_utf8(text.substr(0, kAddressHeadBytes));
    using Event = nlohmann::json::parse_event_t;
    CallAddress address;
    bool has_id = false;
    bool has_page_id = false;
    std::string key;
    // Values are taken as the parser passes them, so they survive a later syntax error. Depth 0
    // admits an object alone; deeper keys return before they can overwrite key, so an id inside
    // args is not mistaken for the call's own.
    const nlohmann::json::parser_callback_t pick = [&](int depth, Event event,
                                                       nlohmann::json& parsed) {
        if (depth == 0) return event == Event::object_start;
        if (depth != 1) return false;
        if (event == Event::key) {
            key = parsed.get<std::string>();
        } else if (event == Event::value && key == "id" && parsed.is_number_unsigned()) {
            address.id = parsed;
            has_id = true;
        } else if (event == Event::value && key == "pageId" && parsed.is_string()) {
            address.page_id = parsed.get<std::string>();
            has_page_id = true;
        }
        // False makes the parser drop the value, so no tree builds up.
        return false;
    };
    // The last argument turns exceptions off: a head cut mid-text is a syntax error, which is
    // expected here.
    const auto ignored = nlohmann::json::parse(head, pick, false);
    (void)ignored;
    if (!has_id || !has_page_id) return std::nullopt;
    return address;
}

// Without an address there is nobody to answer, so the refusal becomes nothing.
PageCallReading refuse(std::string_view text, std::string_view reason) {
    auto address = read_address(text);
    if (!address) return std::monostate{};
    return RefusedCall{std::move(*address), std::string(reason)};
}

}  // namespace

PageCallReading read_page_call(std::string_view text) {
    if (text.size() > kMaxPageCallBytes) return refuse(text, kCallTooLarge);
    auto read = read_json_text(text);
    if (std::get_if<JsonTextFault>(&read) != nullptr) {
        return std::get<JsonTextFault>(read) == JsonTextFault::TooDeep ? refuse(text, kCallTooDeep)
                                                                       : PageCallReading{};
    }
    auto& parsed = std::get<nlohmann::json>(read);
    if (!parsed.is_object()) return std::monostate{};
    const auto* id = member(parsed, "id");
    const auto* page_id = member(parsed, "pageId");
    const auto* command = member(parsed, "cmd");
    // An id of -1, 1.5 or "7" is no address, and the call is dropped without an answer.
    if (id == nullptr || !id->is_number_unsigned() || page_id == nullptr || !page_id->is_string() ||
        command == nullptr || !command->is_string()) {
        return std::monostate{};
    }
    CallAddress address{*id, page_id->get<std::string>()};
    // A name of 128 bytes passes, one of 129 is refused.
    if (command->get_ref<const std::string&>().size() > kMaxCommandNameBytes) {
        return RefusedCall{std::move(address), std::string(kCommandNameTooLong)};
    }
    // Absent args stay an empty object, while an explicit null replaces it.
    PageCall call{std::move(address), command->get<std::string>(), nlohmann::json::object(), false};
    // The arguments move out of the parsed text: a large call is never copied.
    if (const auto args = parsed.find("args"); args != parsed.end()) call.args = std::move(*args);
    // Only a JSON true counts; 1 or "true" gives false.
    if (const auto* bytes = member(parsed, "bytes")) call.bytes_payload = *bytes == true;
    return call;
}

}  // namespace nimbrel
