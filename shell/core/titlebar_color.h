#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "nimbrel/base/app_handle.h"

namespace velmora::core {

inline constexpr const char* kTitlebarColorInvalid = "标题栏颜色必须是 6 位十六进制色值";
inline constexpr const char* kTitlebarFallbackEvent = "titlebar.windows_custom_fallback_enabled";
// The page event that tells the main page its title bar mode changed.
inline constexpr const char* kTitlebarModeEvent = "Velmora:windows-titlebar-mode";
// The first build whose desktop window manager colours a caption.
inline constexpr uint32_t kCaptionColorFirstBuild = 22000;

struct TitlebarColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    bool operator==(const TitlebarColor&) const = default;
};

// Six hexadecimal digits after trimming white space and every leading "#"; nothing otherwise.
std::optional<TitlebarColor> parse_titlebar_hex(std::string_view hex);

// The colour as a COLORREF, 0x00BBGGRR.
uint32_t colorref(TitlebarColor color);

// The script that tells the page its title-bar colour and mode (custom: the page draws the bar).
std::string titlebar_script(TitlebarColor color, bool custom);

// What the command needs of the window it colours; the framework supplies it for the caller.
class TitlebarWindow {
  public:
    // Whether the window has its system frame, or the error text of asking.
    using Decorated = std::variant<bool, std::string>;

    virtual ~TitlebarWindow() = default;
    // The opaque background of the window and of its web view.
    virtual nimbrel::MaybeError set_background_color(TitlebarColor color) = 0;
    virtual Decorated is_decorated() = 0;
    virtual nimbrel::MaybeError set_decorations(bool decorated) = 0;
    // Hands the script to the window's web view; its own outcome is not awaited.
    virtual nimbrel::MaybeError eval_script(const std::string& script) = 0;
};

// A framework window as the command sees it; the script goes through the application's
// evaluation for the window's label.
class FrameworkTitlebarWindow : public TitlebarWindow {
  public:
    FrameworkTitlebarWindow(nimbrel::AppHandle& app, nimbrel::WindowHandle& window)
        : app_(app), window_(window) {}

    nimbrel::MaybeError set_background_color(TitlebarColor color) override;
    Decorated is_decorated() override { return window_.is_decorated(); }
    nimbrel::MaybeError set_decorations(bool decorated) override {
        return window_.set_decorations(decorated);
    }
    nimbrel::MaybeError eval_script(const std::string& script) override;

  private:
    nimbrel::AppHandle& app_;
    nimbrel::WindowHandle& window_;
};

// The system caption colouring of a framed window (the desktop window manager).
class CaptionColorizer {
  public:
    static constexpr uint32_t kCaptionColor = 35;
    static constexpr uint32_t kTextColor = 36;

    virtual ~CaptionColorizer() = default;
    // The system's build number, or nothing when the version cannot be read.
    virtual std::optional<uint32_t> windows_build() = 0;
    // Finds the window's native handle; the error text when it has none to colour through.
    virtual nimbrel::MaybeError attach(TitlebarWindow& window) = 0;
    // Sets one attribute of the attached window to a COLORREF; answers the HRESULT.
    virtual int32_t set_attribute(uint32_t attribute, uint32_t value) = 0;
};

nimbrel::MaybeError apply_titlebar_script(TitlebarWindow& window, TitlebarColor color, bool custom);

// The body of "set_titlebar_color": paints the window, then puts it into the plain mode (system
// caption coloured) or the custom mode (the page draws the bar). Nothing when it succeeded.
nimbrel::MaybeError set_titlebar_color(nimbrel::AppHandle& app, TitlebarWindow& window,
                                       CaptionColorizer& caption, std::string_view hex);

}  // namespace velmora::core
