#pragma once

#include <memory>
#include <string>

#include "notify/toaster.h"

namespace velmora::notify::linux_desktop {

// Toasts through org.freedesktop.Notifications on the session bus. Created before the Qt
// application; it reaches the bus on first use.
std::unique_ptr<Toaster> make_toaster(const std::string& application_name);

}  // namespace velmora::notify::linux_desktop
