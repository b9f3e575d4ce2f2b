#pragma once

#include <memory>

#include "images/platform.h"

namespace velmora::images::qt {

// Decoding by QImageReader, the format named by the data's signature and nothing else.
std::unique_ptr<ImageDecoder> make_image_decoder();

// The image write of the system clipboard (QClipboard); main thread only.
std::unique_ptr<ImageClipboard> make_image_clipboard();

}  // namespace velmora::images::qt
