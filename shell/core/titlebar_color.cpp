#include "titlebar_color.h"

#include <array>
#include <nlohmann/json.hpp>

#include "diagnostics.h"
#include "white_space.h"

namespace velmora::core {

namespace {

std::optional<uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

std::string upper_hex(TitlebarColor color) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t channel : {color.red, color.green, color.blue}) {
        text += kDigits[channel >> 4];
        text += kDigits[channel & 0x0F];
    }
    return text;
}

// Why the caption of a framed window cannot be coloured, or nothing once it has been.
nimbrel::MaybeError colour_caption(CaptionColorizer& caption, TitlebarWindow& window,
                                   std::optional<uint32_t> build, TitlebarColor color) {
    if (build && *build < kCaptionColorFirstBuild) {
        return "Windows build " + std::to_string(*build) + " does not support DWMWA_CAPTION_COLOR";
    }
    if (auto error = caption.attach(window)) return error;
    if (const int32_t hr = caption.set_attribute(CaptionColorizer::kCaptionColor, colorref(color));
        hr < 0) {
        return "DwmSetWindowAttribute caption failed: " + std::to_string(hr);
    }
    if (const int32_t hr = caption.set_attribute(CaptionColorizer::kTextColor, 0); hr < 0) {
        return "DwmSetWindowAttribute text failed: " + std::to_string(hr);
    }
    return std::nullopt;
}

}  // namespace

std::optional<TitlebarColor> parse_titlebar_hex(std::string_view hex) {
    std::string_view digits = trim_white_space(hex);
    while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    if (digits.size() != 6) return std::nullopt;
    std::array<uint8_t, 3> channels{};
    for (size_t i = 0; i < channels.size(); ++i) {
        const auto high = hex_digit(digits[2 * i]);
        const auto low = hex_digit(digits[2 * i + 1]);
        if (!high || !low) return std::nullopt;
        channels[i] = static_cast<uint8_t>((*high << 4) | *low);
    }
    return TitlebarColor{channels[0], channels[1], channels[2]};
}

uint32_t colorref(TitlebarColor color) {
    return static_cast<uint32_t>(color.red) | (static_cast<uint32_t>(color.green) << 8) |
           (static_cast<uint32_t>(color.blue) << 16);
}

std::string titlebar_script(TitlebarColor color, bool custom) {
    std::string script = "document.documentElement.style.setProperty('--agent-titlebar-bg', '#" +
                         upper_hex(color) + "');";
    script += custom ? "document.documentElement.dataset.windowsTitlebar = 'custom';"
                     : "delete document.documentElement.dataset.windowsTitlebar;";
    script += "window.dispatchEvent(new Event('" + std::string(kTitlebarModeEvent) + "'));";
    return script;
}

nimbrel::MaybeError FrameworkTitlebarWindow::set_background_color(TitlebarColor color) {
    return window_.set_background_color(color.red, color.green, color.blue, 255);
}

nimbrel::MaybeError FrameworkTitlebarWindow::eval_script(const std::string& script) {
    return app_.eval(window_.label(), script);
}

nimbrel::MaybeError apply_titlebar_script(TitlebarWindow& window, TitlebarColor color,
                                          bool custom) {
    return window.eval_script(titlebar_script(color, custom));
}

nimbrel::MaybeError set_titlebar_color(nimbrel::AppHandle& app, TitlebarWindow& window,
                                       CaptionColorizer& caption, std::string_view hex) {
    const auto color = parse_titlebar_hex(hex);
    if (!color) return kTitlebarColorInvalid;
    if (auto error = window.set_background_color(*color)) return error;
    const std::optional<uint32_t> build = caption.windows_build();

    const auto decorated = window.is_decorated();
    // A failed question counts as decorated: the caption path then finds out what works.
    if (const bool* known = std::get_if<bool>(&decorated); known != nullptr && !*known) {
        return apply_titlebar_script(window, *color, true);
    }

    const auto reason = colour_caption(caption, window, build, *color);
    if (!reason) return apply_titlebar_script(window, *color, false);

    if (auto error = window.set_decorations(false)) return error;
    if (auto error = apply_titlebar_script(window, *color, true)) return error;
    write_diagnostic(app, kTitlebarFallbackEvent,
                     nlohmann::json{{"build", build ? nlohmann::json(*build) : nlohmann::json()},
                                    {"error", *reason},
                                    {"hex", std::string(hex)}});
    return std::nullopt;
}

}  // namespace velmora::core
