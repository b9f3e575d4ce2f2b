#pragma once

#include <string_view>

namespace nimbrel {

// The shell-open operation hands only web addresses to the system, never files or programs.
bool is_openable_url(std::string_view url);

}  // namespace nimbrel
