#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nimbrel/base/invoke.h"

namespace nimbrel {

class App;
class Window;

// A framework plug-in. Its page operations are the commands "plugin:<name>|<operation>".
class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::string name() const = 0;
    // At build time, before any web profile or window exists.
    virtual void initialize(App& /*app*/) {}
    // Scripts injected into every page at document creation, after the page global.
    virtual std::vector<std::string> page_scripts() const { return {}; }
    // Before the window is first shown.
    virtual void on_window_created(App& /*app*/, Window& /*window*/) {}
    // When the event loop has ended, while every window still exists.
    virtual void on_exit(App& /*app*/) {}
    // A page operation of this plug-in; false when the plug-in has no such operation.
    virtual bool handle(App& /*app*/, std::string_view /*operation*/, Invoke& /*call*/) {
        return false;
    }
};

}  // namespace nimbrel
