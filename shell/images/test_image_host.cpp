/*
 * Parses the test server setting into a name and port, then recognises connections that match it.
 * Parsing is all or nothing: a fault in either half gives no host, and without a host
 * is_test_image_server answers false.
 */
#include "test_image_host.h"

#include <algorithm>
#include <charconv>

namespace velmora::images {

namespace {

constexpr std::string_view kTestSuffix = ".test";

bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A reserved test name, so the setting can never stand in for a real host.
bool is_test_name(std::string_view name) {
    return name.size() > kTestSuffix.size() && name.ends_with(kTestSuffix) && name.front() != '.' &&
           name.find("..") == std::string_view::npos &&
           std::all_of(name.begin(), name.end(), is_name_character);
}

}  // namespace

std::optional<TestImageHost> test_image_host(bool hooks_built, const char* setting) {
    if (!hooks_built || setting == nullptr) return std::nullopt;
    const std::string_view text(setting);
    // The last colon splits the text, so a name holding another colon fails the character check
    // below.
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto name = text.substr(0, colon);
    const auto digits = text.substr(colon + 1);
    uint16_t port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The end check refuses trailing text such as "80x"; 70000 overflows uint16_t and comes back
    // as an error, as do empty digits.
    if (error != std::errc{} || end != digits.data() + digits.size() || port == 0) {
        return std::nullopt;
    }
    if (!is_test_name(name)) return std::nullopt;
    return TestImageHost{std::string(name), port};
}

bool is_test_image_server(const std::optional<TestImageHost>& test_host, std::string_view host,
                          int port, const IpAddress& address) {
    return test_host && host == test_host->name && port == test_host->port &&
           address.bytes == std::vector<uint8_t>{127, 0, 0, 1};
}

}  // namespace velmora::images
