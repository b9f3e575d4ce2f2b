#pragma once

#include <cstdint>
#include <vector>

namespace velmora::tray {

// The tray icon's base image, a PNG decoded afresh for every drawing. Any RGBA image may take
// its place: the drawing follows its own size.
const std::vector<uint8_t>& tray_base_image();

}  // namespace velmora::tray
