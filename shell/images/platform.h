#pragma once

#include <span>
#include <string_view>

#include "image_data.h"
#include "nimbrel/base/commands.h"
#include "save_file.h"

namespace velmora::images {

// The guarded download: only public http(s) addresses, every redirect and every address it
// connects to judged the same way, 20 MiB and 20 s at most. Blocking; called on a pool thread.
class ImageDownloader {
  public:
    virtual ~ImageDownloader() = default;
    virtual DownloadResult download_image_bytes(std::string_view address) = 0;
};

// PNG, JPEG, GIF, WebP and BMP by their signature, within the decoding limits. Any thread.
class ImageDecoder {
  public:
    virtual ~ImageDecoder() = default;
    virtual DecodeResult decode_image_rgba(std::span<const uint8_t> data) = 0;
};

// The system clipboard's image write; main thread only.
class ImageClipboard {
  public:
    virtual ~ImageClipboard() = default;
    virtual nimbrel::MaybeError write_image(const DecodedImage& image) = 0;
};

// The desktop's layers behind the image commands and the grant of the save dialog; they outlive
// the command table.
struct Platform {
    ImageDownloader& downloader;
    ImageDecoder& decoder;
    ImageClipboard& clipboard;
    SaveDialogGrant& save_grant;
};

}  // namespace velmora::images
