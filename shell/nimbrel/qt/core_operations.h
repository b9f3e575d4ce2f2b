#pragma once

#include <string_view>

#include "nimbrel/base/invoke.h"

namespace nimbrel {

class App;
class Window;

// The framework's own areas beside the plug-ins. Each answers the call and returns true, or
// returns false for an operation it does not offer; bad arguments throw ArgumentRejected.

// "window": operations on the window whose page calls them.
bool handle_window_operation(App& app, Window& window, std::string_view operation, Invoke& call);

// "app": the application's identity.
bool handle_app_operation(App& app, std::string_view operation, Invoke& call);

}  // namespace nimbrel
