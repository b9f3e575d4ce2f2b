#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace nimbrel {

// The arguments of one call as the page sent them: a JSON object of named arguments, or a raw
// bytes payload, which carries no named arguments at all.
struct CommandArgs {
    std::string_view command;
    const nlohmann::json& args;
    bool bytes_payload = false;
};

// A call refused before its body runs; what() is the text the page's call rejects with.
class ArgumentRejected : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A present value of the wrong JSON type or out of range; what() describes the mismatch.
class ValueMismatch : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A JSON array of integers 0 to 255.
using ByteList = std::vector<uint8_t>;

// The readers of the argument kinds, one per value type: each takes a present JSON value (null
// included) and throws ValueMismatch when it is not of the kind. A record kind of the system's
// own adds its specialisation beside the record.
template <typename T>
struct ArgKind;

template <>
struct ArgKind<std::string> {
    static std::string read(const nlohmann::json& value);
};
template <>
struct ArgKind<uint64_t> {
    static uint64_t read(const nlohmann::json& value);
};
template <>
struct ArgKind<bool> {
    static bool read(const nlohmann::json& value);
};
template <>
struct ArgKind<ByteList> {
    static ByteList read(const nlohmann::json& value);
};

// The argument's raw value, or nullptr when the key is absent (or the arguments are no object);
// a bytes payload has no value for any key and is rejected.
const nlohmann::json* find_arg(const CommandArgs& call, std::string_view key);

namespace args_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
[[noreturn]] void reject_missing(const CommandArgs& call, std::string_view key);
[[noreturn]] void reject_value(const CommandArgs& call, std::string_view key,
                               const ValueMismatch& mismatch);

template <typename T>
T read_present(const CommandArgs& call, std::string_view key, const nlohmann::json& value) {
    try {
        return ArgKind<T>::read(value);
    } catch (const ValueMismatch& mismatch) {
        reject_value(call, key, mismatch);
    }
}

}  // namespace args_detail

// Reads one argument. A required kind T rejects an absent key; std::optional<T> reads an absent
// key or null as none. Every rejection throws ArgumentRejected with the bridge's argument text:
// "invalid args `KEY` for command `NAME`: " and the reason.
template <typename T>
T read_arg(const CommandArgs& call, std::string_view key) {
    const nlohmann::json* value = find_arg(call, key);
    if constexpr (args_detail::IsOptional<T>::value) {
        if (value == nullptr || value->is_null()) return std::nullopt;
        return args_detail::read_present<typename T::value_type>(call, key, *value);
    } else {
        if (value == nullptr) args_detail::reject_missing(call, key);
        return args_detail::read_present<T>(call, key, *value);
    }
}

// How a mismatch names the value it found: "null", "boolean `true`", "integer `-1`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json(const nlohmann::json& value);

// "invalid TYPE_OR_VALUE: <found>, expected <expected>".
[[noreturn]] void mismatch(const char* kind, const nlohmann::json& found,
                           const std::string& expected);

// Rejects the call for this argument with a reason of the caller's own.
[[noreturn]] void reject_arg(const CommandArgs& call, std::string_view key,
                             const std::string& reason);

}  // namespace nimbrel
