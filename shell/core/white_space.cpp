#include "white_space.h"

#include <array>

namespace velmora::core {

namespace {

// The UTF-8 forms of every character with the Unicode White_Space property.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

size_t leading_space(std::string_view text) {
    for (const auto space : kWhiteSpace) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

size_t trailing_space(std::string_view text) {
    for (const auto space : kWhiteSpace) {
        if (text.ends_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    while (const size_t size = leading_space(text)) text.remove_prefix(size);
    while (const size_t size = trailing_space(text)) text.remove_suffix(size);
    return text;
}

}  // namespace velmora::core
