#pragma once

#include <memory>

#include "core/titlebar_color.h"

namespace velmora::core::linux_desktop {

// Our desktop has no caption colouring: a framed window always falls back to the custom bar.
std::unique_ptr<CaptionColorizer> make_caption_colorizer();

}  // namespace velmora::core::linux_desktop
