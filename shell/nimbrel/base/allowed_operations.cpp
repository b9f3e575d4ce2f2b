/*
 * Keeps a three-level table, label to area to operation names, where anything not entered is
 * refused. Lookups use find, so asking about an unknown label or area adds no entry.
 */
#include "allowed_operations.h"

namespace nimbrel {

void AllowedOperations::allow(std::string_view label, std::string_view area,
                              std::string_view operation) {
    // Missing levels are created on the way; the set absorbs a repeated grant, so count does not
    // rise.
    table_[std::string(label)][std::string(area)].emplace(operation);
}

bool AllowedOperations::allows(std::string_view label, std::string_view area,
                               std::string_view operation) const {
    const auto window = table_.find(label);
    if (window == table_.end()) return false;
    const auto operations = window->second.find(area);
    if (operations == window->second.end()) return false;
    return operations->second.count(std::string(operation)) != 0;
}

size_t AllowedOperations::count(std::string_view label) const {
    const auto window = table_.find(label);
    if (window == table_.end()) return 0;
    size_t total = 0;
    for (const auto& [area, operations] : window->second) total += operations.size();
    return total;
}

}  // namespace nimbrel
