#pragma once

#include "nimbrel/base/commands.h"
#include "platform.h"

namespace velmora::images {

// "copy_image_to_clipboard" and "save_image_to_path" for "main", over the platform's layers.
nimbrel::CommandTable commands(const Platform& platform);

}  // namespace velmora::images
