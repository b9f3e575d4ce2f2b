#include "diagnostic_payload.h"

namespace {

constexpr const char* kExpected = "struct DiagnosticPayload";

std::optional<nlohmann::json> detail_of(const nlohmann::json& value) {
    if (value.is_null()) return std::nullopt;
    return value;
}

[[noreturn]] void wrong_length(size_t length, const std::string& expected) {
    throw nimbrel::ValueMismatch("invalid length " + std::to_string(length) + ", expected " +
                                 expected);
}

}  // namespace

// The array's elements are read in order, so a bad event is told before a wrong length.
velmora::core::DiagnosticPayload nimbrel::ArgKind<velmora::core::DiagnosticPayload>::read(
    const nlohmann::json& value) {
    using Text = ArgKind<std::string>;
    if (value.is_object()) {
        const auto event = value.find("event");
        if (event == value.end()) throw ValueMismatch("missing field `event`");
        const auto detail = value.find("detail");
        return {Text::read(*event), detail == value.end() ? std::nullopt : detail_of(*detail)};
    }
    if (!value.is_array()) mismatch("type", value, kExpected);
    const std::string two = std::string(kExpected) + " with 2 elements";
    if (value.empty()) wrong_length(0, two);
    std::string event = Text::read(value[0]);
    if (value.size() == 1) wrong_length(1, two);
    auto detail = detail_of(value[1]);
    if (value.size() > 2) wrong_length(value.size(), "fewer elements in array");
    return {std::move(event), std::move(detail)};
}
