/*
 * Turns JSON text from outside into values and values back into text, mending broken Unicode on
 * the way. Reading first scans the raw text for its depth, then replaces bad UTF-8, then lone
 * surrogate escapes, and only then parses. Both repairs copy quotes, brackets and other ASCII
 * structure unchanged, so the depth measured on the raw text also holds for the text that is
 * parsed.
 */
#include "json_text.h"

#include <cstdint>

namespace nimbrel {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementEscape = "\\ufffd";

// Length of the valid UTF-8 sequence at text[i], or 0 when it is invalid.
size_t utf8_sequence_length(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    // These bounds apply to the second byte only; later bytes may be anything from 0x80 to 0xBF.
    // They are narrowed where a lead byte would otherwise admit a longer form than needed (E0 80
    // 80) or a code point above U+10FFFF (F4 90 80 80).
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and this check keeps the reads below
    // inside the text.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

std::optional<unsigned> hex4(std::string_view text, size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (size_t k = at; k < at + 4; ++k) {
        const char c = text[k];
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value |= static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value |= static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
    }
    return value;
}

bool is_high_surrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Replaces unpaired "\uD800".."\uDFFF" escapes inside JSON strings by "\ufffd".
std::string repair_surrogate_escapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!in_string) {
            in_string = c == '"';
            out += c;
            continue;
        }
        if (c == '"') {
            in_string = false;
            out += c;
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        // The backslash and the character after it are copied together, so an escaped quote does
        // not end the string and the second backslash of a pair does not start an escape of its
        // own.
        if (text[i + 1] != 'u') {
            out.append(text.substr(i, 2));
            ++i;
            continue;
        }
        const auto unit = hex4(text, i + 2);
        if (!unit || (!is_high_surrogate(*unit) && !is_low_surrogate(*unit))) {
            out.append(text.substr(i, 2));
            ++i;
            continue;
        }
        if (is_high_surrogate(*unit) && i + 8 <= text.size() && text[i + 6] == '\\' &&
            text[i + 7] == 'u') {
            const auto next = hex4(text, i + 8);
            if (next && is_low_surrogate(*next)) {
                out.append(text.substr(i, 12));
                i += 11;
                continue;
            }
        }
        out += kReplacementEscape;
        i += 5;
    }
    return out;
}

// Whether arrays and objects open more than `limit` deep outside strings. A linear scan of the
// text: a parser's callback would cost more than the parse itself on large calls.
bool nests_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 128, the 128th open level still passes and the 129th ends the scan.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::string repair_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            out += kReplacement;
            // Moving on by a single byte gives one U+FFFD for each bad byte: a text ending in the
            // cut sequence E2 82 gets two.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::variant<nlohmann::json, JsonTextFault> read_json_text(std::string_view text) {
    if (nests_deeper_than(text, kMaxJsonDepth)) return JsonTextFault::TooDeep;
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
    auto value = nlohmann::json::parse(repair_surrogate_escapes(repair_utf8(text)), nullptr, false);
    if (value.is_discarded()) return JsonTextFault::NotJson;
    return value;
}

std::optional<nlohmann::json> parse_json_text(std::string_view text) {
    auto read = read_json_text(text);
    if (auto* value = std::get_if<nlohmann::json>(&read)) return std::move(*value);
    return std::nullopt;
}

std::string to_json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string to_json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace nimbrel
