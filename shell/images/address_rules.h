#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::images {

// What the guard reads of a parsed address: the scheme and the host as the parser normalised it
// (an IPv6 host with or without its brackets).
struct UrlParts {
    std::string scheme;
    std::string host;
};

// A network address as the resolver answers it: 4 bytes for IPv4, 16 for IPv6.
struct IpAddress {
    std::vector<uint8_t> bytes;
};

// IPv4 in every notation a URL host may use (decimal, octal, hexadecimal, shortened dotted
// forms, one trailing dot); nothing when the host is no IPv4 address.
std::optional<std::array<uint8_t, 4>> parse_ipv4_host(std::string_view host);

// False for the local machine, private, link-local, unspecified and broadcast addresses.
// IPv4-mapped and IPv4-compatible IPv6 forms count as their IPv4 address.
bool is_public_address(const IpAddress& address);

// Only http and https with a host that is neither "localhost" (nor below it) nor a refused
// address. Names are judged by their text alone; what they resolve to is judged on connecting.
bool is_public_http_url(const UrlParts& url);

enum class RedirectAction { follow, stop };

// `next` the resolved redirect target; `previous` every address requested so far, the one whose
// response is the redirect last.
struct RedirectAttempt {
    UrlParts next;
    std::vector<UrlParts> previous;
};

inline constexpr std::size_t kMaxRedirects = 4;

// At most four redirects, each to a public http(s) address.
RedirectAction image_redirect_policy(const RedirectAttempt& attempt);

}  // namespace velmora::images
