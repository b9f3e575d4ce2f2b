#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace nimbrel {

// Framework operations that a page may call, by window label and area ("window", "event", ...).
class AllowedOperations {
  public:
    void allow(std::string_view label, std::string_view area, std::string_view operation);
    bool allows(std::string_view label, std::string_view area, std::string_view operation) const;
    // Operations allowed to one window, counted over all areas.
    size_t count(std::string_view label) const;

  private:
    std::map<std::string, std::map<std::string, std::set<std::string>, std::less<>>, std::less<>>
        table_;
};

}  // namespace nimbrel
