/*
 * Reads typed arguments from a command's JSON and words the failures. find_arg fetches the value
 * and an ArgKind reader checks and converts it, throwing ValueMismatch without knowing the key.
 * reject_value adds the key and command name and throws ArgumentRejected. The readers rely on
 * mismatch not returning: they convert right after the check.
 */
#include "command_args.h"

#include <limits>

#include "json_text.h"

namespace nimbrel {

namespace {

// An integer within [0, max], whether the JSON holds it signed or unsigned.
uint64_t read_unsigned(const nlohmann::json& value, uint64_t max, const char* expected) {
    // The unsigned test comes first because is_number_integer is true for unsigned values too, and
    // reading one above the int64_t maximum as signed would turn it negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > max) mismatch("value", value, expected);
        return number;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        // The sign is tested before the cast, which would turn -1 into the largest uint64_t. With
        // max 255, -1 gives "invalid value: integer `-1`, expected u8".
        if (number < 0 || static_cast<uint64_t>(number) > max) mismatch("value", value, expected);
        return static_cast<uint64_t>(number);
    }
    // Floats end here even when whole: 1.0 is a wrong type, not a wrong value.
    mismatch("type", value, expected);
}

}  // namespace

std::string describe_json(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "boolean `" + value.dump() + "`";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case nlohmann::json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case nlohmann::json::value_t::string:
            return "string " + to_json_text(value);
        case nlohmann::json::value_t::array:
            // Arrays and objects are named without their contents, which keeps the error text
            // short however large the argument is.
            return "sequence";
        case nlohmann::json::value_t::object:
            return "map";
        default:
            return "byte array";
    }
}

void mismatch(const char* kind, const nlohmann::json& found, const std::string& expected) {
    throw ValueMismatch(std::string("invalid ") + kind + ": " + describe_json(found) +
                        ", expected " + expected);
}

void reject_arg(const CommandArgs& call, std::string_view key, const std::string& reason) {
    throw ArgumentRejected("invalid args `" + std::string(key) + "` for command `" +
                           std::string(call.command) + "`: " + reason);
}

// Returns a pointer into call.args, valid only as long as the call's JSON is. A key holding null
// yields a pointer to that null, so callers can tell it from a missing key; arguments that are not
// an object count as having no keys.
const nlohmann::json* find_arg(const CommandArgs& call, std::string_view key) {
    if (call.bytes_payload) {
        reject_arg(call, key,
                   "command " + std::string(call.command) + " expected a value for key " +
                       std::string(key) + " but the IPC call used a bytes payload");
    }
    if (!call.args.is_object()) return nullptr;
    const auto it = call.args.find(key);
    return it == call.args.end() ? nullptr : &*it;
}

std::string ArgKind<std::string>::read(const nlohmann::json& value) {
    if (!value.is_string()) mismatch("type", value, "a string");
    return value.get<std::string>();
}

uint64_t ArgKind<uint64_t>::read(const nlohmann::json& value) {
    return read_unsigned(value, std::numeric_limits<uint64_t>::max(), "u64");
}

bool ArgKind<bool>::read(const nlohmann::json& value) {
    if (!value.is_boolean()) mismatch("type", value, "a boolean");
    return value.get<bool>();
}

ByteList ArgKind<ByteList>::read(const nlohmann::json& value) {
    if (!value.is_array()) mismatch("type", value, "a sequence");
    ByteList bytes;
    bytes.reserve(value.size());
    for (const auto& element : value) {
        // The limit of 255 makes the narrowing cast lossless. One bad element rejects the whole
        // list: [1, 300] throws at 300 and no partial bytes are returned.
        bytes.push_back(static_cast<uint8_t>(read_unsigned(element, 255, "u8")));
    }
    return bytes;
}

namespace args_detail {

void reject_missing(const CommandArgs& call, std::string_view key) {
    reject_arg(
        call, key,
        "command " + std::string(call.command) + " missing required key " + std::string(key));
}

void reject_value(const CommandArgs& call, std::string_view key, const ValueMismatch& mismatch) {
    reject_arg(call, key, mismatch.what());
}

}  // namespace args_detail

}  // namespace nimbrel
