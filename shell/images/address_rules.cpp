/*
 * Decides from text and bytes alone, without any lookup, whether an image may be fetched from a
 * URL or an address. A URL host is tried as IPv6, then as a local name, then as IPv4, and is
 * otherwise taken as a name; numeric hosts end in the same byte rules that judge resolved
 * addresses. The redirect policy puts a hop limit in front of the URL check. The functions keep no
 * state, and input that cannot be classified as an address is refused where it looks like one.
 */
#include "address_rules.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace velmora::images {

namespace {

std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// Empty parts are kept, so "a..b" gives "a", "", "b", and an empty host gives one empty part. The
// result therefore has at least one element, which ends_in_number relies on. The views point into
// the host's own storage.
std::vector<std::string_view> split_dots(std::string_view host) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = host.find('.', start);
        parts.push_back(
            host.substr(start, dot == std::string_view::npos ? host.npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// One part of an IPv4 host: "0x" hexadecimal, a leading "0" octal, else decimal.
std::optional<uint64_t> ipv4_number(std::string_view part) {
    int base = 10;
    // The size test keeps a lone "0" decimal. "0x" with nothing after it leaves an empty part,
    // which the loop below turns into 0.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        base = 16;
        part.remove_prefix(2);
    } else if (part.size() >= 2 && part[0] == '0') {
        base = 8;
        part.remove_prefix(1);
    }
    uint64_t value = 0;
    for (const char c : part) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // The base decides here which digits count: "08" is octal by its prefix, so the 8 is
        // refused.
        if (digit < 0 || digit >= base) return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checking after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit arithmetic cannot wrap however long the part is.
        if (value > 0xffffffffULL) return std::nullopt;
    }
    return value;
}

// Looks at the last part alone, since that is what makes a host numeric. It is looser than
// ipv4_number: "08" counts as a number here although it has no octal value.
bool ends_in_number(const std::vector<std::string_view>& parts) {
    const auto last = parts.back();
    if (last.empty()) return false;
    if (std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return true;
    }
    return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
           std::all_of(last.begin() + 2, last.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool is_public_ipv4(const std::array<uint8_t, 4>& a) {
    if (a[0] == 10 || a[0] == 127) return false;
    // The private block covers 172.16 to 172.31, so the second byte needs a range and not one
    // value.
    if (a[0] == 172 && a[1] >= 16 && a[1] <= 31) return false;
    if (a[0] == 192 && a[1] == 168) return false;
    if (a[0] == 169 && a[1] == 254) return false;
    const bool all_zero = a == std::array<uint8_t, 4>{0, 0, 0, 0};
    const bool all_ones = a == std::array<uint8_t, 4>{255, 255, 255, 255};
    return !all_zero && !all_ones;
}

bool is_public_ipv6(const std::array<uint8_t, 16>& a) {
    const bool first_ten_zero =
        std::all_of(a.begin(), a.begin() + 10, [](uint8_t b) { return b == 0; });
    const std::array<uint8_t, 4> tail{a[12], a[13], a[14], a[15]};
    if (first_ten_zero && a[10] == 0xff && a[11] == 0xff) return is_public_ipv4(tail);
    if (first_ten_zero && a[10] == 0 && a[11] == 0) {
        // :: and ::1 themselves, then the IPv4-compatible rest.
        if (tail == std::array<uint8_t, 4>{0, 0, 0, 0}) return false;
        // This needs its own test, because the IPv4 rules would accept 0.0.0.1.
        if (tail == std::array<uint8_t, 4>{0, 0, 0, 1}) return false;
        return is_public_ipv4(tail);
    }
    // The mask drops the lowest bit, so both fc and fd as first byte match the unique local range
    // fc00::/7.
    if ((a[0] & 0xfe) == 0xfc) return false;
    // Only the top two bits of the second byte count, which makes the link-local range run from
    // fe80 to febf.
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return false;
    return true;
}

std::optional<std::array<uint8_t, 16>> parse_ipv6_host(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // inet_pton reads up to a NUL, which a string_view does not promise, hence the copy.
    const std::string text(host);
    std::array<uint8_t, 16> bytes{};
    if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::array<uint8_t, 4>> parse_ipv4_host(std::string_view host) {
    auto parts = split_dots(host);
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    if (parts.size() > 4 || !ends_in_number(parts)) return std::nullopt;
    std::vector<uint64_t> numbers;
    for (const auto part : parts) {
        if (part.empty()) return std::nullopt;
        const auto number = ipv4_number(part);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    // The parts before the last stand for one byte each, and the last fills the bytes that remain.
    // numbers is not empty here, so the subtraction cannot wrap.
    const auto leading = numbers.size() - 1;
    for (std::size_t i = 0; i < leading; ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    // With "127.1" one part leads, so the last may be anything below 2^24. The value becomes 127
    // << 24 plus 1, which is 127.0.0.1.
    if (numbers.back() >= (1ULL << (8 * (4 - leading)))) return std::nullopt;
    uint64_t value = numbers.back();
    for (std::size_t i = 0; i < leading; ++i) value += numbers[i] << (8 * (3 - i));
    return std::array<uint8_t, 4>{static_cast<uint8_t>(value >> 24),
                                  static_cast<uint8_t>(value >> 16),
                                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

bool is_public_address(const IpAddress& address) {
    if (address.bytes.size() == 4) {
        return is_public_ipv4(
            {address.bytes[0], address.bytes[1], address.bytes[2], address.bytes[3]});
    }
    if (address.bytes.size() == 16) {
        std::array<uint8_t, 16> bytes{};
        std::copy(address.bytes.begin(), address.bytes.end(), bytes.begin());
        return is_public_ipv6(bytes);
    }
    // Any other length, an empty address included, is refused.
    return false;
}

bool is_public_http_url(const UrlParts& url) {
    const auto scheme = lower_ascii(url.scheme);
    if (scheme != "http" && scheme != "https") return false;
    if (url.host.empty()) return false;
    if (url.host.front() == '[' || url.host.find(':') != std::string::npos) {
        const auto v6 = parse_ipv6_host(url.host);
        return v6 && is_public_ipv6(*v6);
    }
    std::string_view name = url.host;
    // One trailing dot is dropped so that "localhost." is recognised as well.
    if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
    const auto lowered = lower_ascii(name);
    if (lowered == "localhost" || lowered.ends_with(".localhost")) return false;
    if (const auto v4 = parse_ipv4_host(url.host)) return is_public_ipv4(*v4);
    // A host that looks like a number but is none no parser would accept; refuse it.
    auto parts = split_dots(url.host);
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return !ends_in_number(parts);
}

RedirectAction image_redirect_policy(const RedirectAttempt& attempt) {
    // previous already holds the first request, so its size is the number of this redirect: the
    // fourth sees 4 and may go on, the fifth sees 5 and stops.
    if (attempt.previous.size() > kMaxRedirects) return RedirectAction::stop;
    if (!is_public_http_url(attempt.next)) return RedirectAction::stop;
    return RedirectAction::follow;
}

}  // namespace velmora::images
