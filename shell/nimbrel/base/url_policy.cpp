/*
 * Accepts an address when its scheme is http or https in any letter case, "//" and a non-empty
 * authority without "@" follow, and it holds no spaces or control characters.
 */
#include "url_policy.h"

#include <cctype>
#include <string>

namespace nimbrel {

bool is_openable_url(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme;
    for (const char c : url.substr(0, colon)) {
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (scheme != "http" && scheme != "https") return false;
    const auto rest = url.substr(colon + 1);
    if (rest.size() < 3 || rest.substr(0, 2) != "//") return false;
    for (const char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    }
    // The search starts after "//". "//host/@me" passes because its "@" lies beyond the authority
    // "host".
    const auto host_end = rest.find_first_of("/?#", 2);
    const auto authority =
        rest.substr(2, host_end == std::string_view::npos ? rest.npos : host_end - 2);
    return !authority.empty() && authority.find('@') == std::string_view::npos;
}

}  // namespace nimbrel
