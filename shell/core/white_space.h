#pragma once

#include <string_view>

namespace velmora::core {

// The text without the Unicode White_Space characters at both ends (not only ASCII: U+00A0,
// U+0085, U+2028, U+3000 and the rest). Nothing inside is touched or normalised.
std::string_view trim_white_space(std::string_view text);

}  // namespace velmora::core
