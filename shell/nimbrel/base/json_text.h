#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace nimbrel {

// Arrays and objects nest at most this deep in a JSON text from outside. Copying, writing and
// comparing values recurse, so a deeper text is refused before any of it is parsed.
inline constexpr int kMaxJsonDepth = 128;

enum class JsonTextFault { NotJson, TooDeep };

// Parses one JSON text from a page. Invalid UTF-8 and lone surrogate escapes (which
// JSON.stringify produces for unpaired UTF-16 halves) become U+FFFD instead of failing the
// whole text. A fault when the text is not JSON or nests deeper than kMaxJsonDepth.
std::variant<nlohmann::json, JsonTextFault> read_json_text(std::string_view text);

// read_json_text without the reason: nothing when the text is refused.
std::optional<nlohmann::json> parse_json_text(std::string_view text);

// Compact JSON text; invalid UTF-8 in strings becomes U+FFFD, never an exception.
std::string to_json_text(const nlohmann::json& value);
std::string to_json_text(const nlohmann::ordered_json& value);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string repair_utf8(std::string_view text);

}  // namespace nimbrel
