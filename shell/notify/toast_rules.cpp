/*
 * Computes a toast's tag, escaped body, expiry and error text from the arguments alone, without
 * shared state or system calls. The tag depends on the id's bytes only, so showing and clearing a
 * conversation's toasts arrive at the same tag without a stored table.
 */
#include "toast_rules.h"

#include <algorithm>
#include <array>
#include <limits>

namespace velmora::notify {

std::string conversation_toast_tag(std::string_view trimmed_conversation_id) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : trimmed_conversation_id) {
        // Without the cast a byte above 0x7F could be sign-extended and flip the upper hash bits.
        hash ^= static_cast<uint8_t>(byte);
        hash *= 0x100000001b3ULL;
    }
    static constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string tag(16, '0');
    for (int at = 15; at >= 0; --at) {
        tag[static_cast<size_t>(at)] = kDigits[hash & 0xF];
        hash >>= 4;
    }
    return tag;
}

std::string escape_toast_xml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the & of an entity just written is not escaped again: "<" gives
    // "&lt;".
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string toast_body_for_server(std::string_view body, bool server_reads_markup) {
    return server_reads_markup ? escape_toast_xml(body) : std::string(body);
}

std::optional<uint64_t> toast_expiry(uint64_t now_ms, std::optional<uint64_t> expires_at_ms) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // Compared by subtraction because now_ms + 60000 could wrap round to a moment in the past.
    const uint64_t latest = now_ms > kMax - kToastLifetimeMs ? kMax : now_ms + kToastLifetimeMs;
    // With now at 1000 the latest moment is 61000: an expiry of 90000 gives 61000, 5000 gives 5000
    // and 1000 gives nothing.
    const uint64_t expiry = expires_at_ms ? std::min(*expires_at_ms, latest) : latest;
    if (expiry <= now_ms) return std::nullopt;
    return expiry;
}

std::string toast_error_text(std::string_view message, std::string_view code) {
    if (message.empty()) return std::string(code);
    return std::string(message) + " (" + std::string(code) + ")";
}

}  // namespace velmora::notify
