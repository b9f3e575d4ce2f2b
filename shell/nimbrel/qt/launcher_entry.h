#pragma once

#include <cstdint>
#include <optional>

namespace nimbrel {

// The badge count of the application's launcher entry (the launcher-entry D-Bus signal that
// Linux docks and taskbars read); nothing or 0 hides it. Without a session bus nothing happens.
void update_launcher_count(std::optional<uint64_t> count);

}  // namespace nimbrel
