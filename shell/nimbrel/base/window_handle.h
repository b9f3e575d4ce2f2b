#pragma once

#include <optional>
#include <string>

namespace nimbrel {

// An error text from a window or application operation; empty when it succeeded.
using MaybeError = std::optional<std::string>;

// One window of the framework, as the system's code sees it.
class WindowHandle {
  public:
    virtual ~WindowHandle() = default;
    virtual std::string label() const = 0;
    virtual MaybeError show() = 0;
    virtual MaybeError hide() = 0;
    virtual MaybeError unminimize() = 0;
    virtual MaybeError set_focus() = 0;
};

}  // namespace nimbrel
