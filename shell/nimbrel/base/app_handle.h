#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "window_handle.h"

namespace nimbrel {

// The running application, as the system's code sees it.
class AppHandle {
  public:
    virtual ~AppHandle() = default;
    // The window with this label, or nullptr when there is none.
    virtual WindowHandle* get_window(std::string_view label) = 0;
    // The application data folder, or nothing when it cannot be resolved. Not created here.
    virtual std::optional<std::filesystem::path> app_data_dir() const = 0;
};

}  // namespace nimbrel
