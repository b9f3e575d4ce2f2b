#pragma once

#include "generated_context.h"

namespace velmora::config {

// 32 × 32 RGBA: a white speech bubble on a blue disc.
nimbrel::Icon default_window_icon();

}  // namespace velmora::config
