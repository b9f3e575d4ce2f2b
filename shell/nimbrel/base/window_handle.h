#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace nimbrel {

// An error text from a window or application operation; empty when it succeeded.
using MaybeError = std::optional<std::string>;
// A yes/no answer of a window, or the error text of asking.
using MaybeBool = std::variant<bool, std::string>;

// One window of the framework, as the system's code sees it.
class WindowHandle {
  public:
    virtual ~WindowHandle() = default;
    virtual std::string label() const = 0;
    virtual MaybeError show() = 0;
    virtual MaybeError hide() = 0;
    virtual MaybeError minimize() = 0;
    virtual MaybeError unminimize() = 0;
    virtual MaybeError set_focus() = 0;
    // The outer top-left corner and the inner size, in physical screen pixels.
    virtual MaybeError set_position(int32_t x, int32_t y) = 0;
    virtual MaybeError set_size(uint32_t width, uint32_t height) = 0;
    // The window's and its page's background, shown where the page paints nothing.
    virtual MaybeError set_background_color(uint8_t red, uint8_t green, uint8_t blue,
                                            uint8_t alpha) = 0;
    // Whether the window has its system frame.
    virtual MaybeBool is_decorated() = 0;
    virtual MaybeError set_decorations(bool on) = 0;
    // Loads the window's page again (its current address on the embedded origin, else the
    // configured page).
    virtual MaybeError reload() = 0;
};

}  // namespace nimbrel
