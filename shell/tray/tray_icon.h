#pragma once

#include <string>
#include <variant>

#include "agent_status.h"
#include "nimbrel/base/app_config.h"

namespace velmora::tray {

inline constexpr const char* kIconSizeInvalid = "托盘图标尺寸无效";
inline constexpr const char* kIconPixelsInvalid = "托盘图标像素数据无效";

// An RGBA image (straight alpha), or the error text of drawing it.
using DrawnIcon = std::variant<nimbrel::Icon, std::string>;

// The logo zoomed in by 1.4 (Lanczos3), its corners rounded, and the status dot with a white
// ring in the lower right; same size as the base. All arithmetic in single precision, so the
// pixels are the same on every machine.
DrawnIcon compose_tray_status_icon(const nimbrel::Icon& base, AgentStatus status);

// Source-over of a straight-alpha layer onto a pixel; the channels are truncated.
void composite_over(uint8_t* pixel, const uint8_t (&layer)[4]);

}  // namespace velmora::tray
