#pragma once

#include <memory>
#include <string>

#include "nimbrel/base/app_config.h"
#include "notify/toaster.h"

namespace velmora::notify::linux_desktop {

// Who sends the toasts: the name, the desktop entry ("desktop-entry" hint, the application's
// identifier) and the icon ("image-data" hint), so servers show whose toast it is.
struct ToastSender {
    std::string application_name;
    std::string desktop_entry;
    nimbrel::Icon icon;
};

// Toasts through org.freedesktop.Notifications on the session bus. Created before the Qt
// application; it reaches the bus on first use. The notice sounds play apart from the toasts:
// each asks the server for silence ("suppress-sound").
std::unique_ptr<Toaster> make_toaster(const ToastSender& sender);

}  // namespace velmora::notify::linux_desktop
