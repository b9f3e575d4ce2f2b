/*
 * Holds the limits and format checks that need nothing but numbers and raw bytes, so they can run
 * before any decoder is involved. Errors come back as ready-made texts, and an empty optional
 * means the value is within bounds.
 */
#include "image_data.h"

#include <algorithm>
#include <array>

namespace velmora::images {

namespace {

bool starts_with(std::span<const uint8_t> data, std::string_view prefix, std::size_t at = 0) {
    // Checking the length first keeps the comparison inside the data, so short or empty input
    // simply does not match.
    if (data.size() < at + prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), data.begin() + static_cast<long>(at),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

}  // namespace

std::optional<std::string> size_limit_error(uint64_t length) {
    // A length of exactly 20,971,520 bytes still passes.
    if (length > kImageSizeLimit) return std::string(kTooLarge);
    return std::nullopt;
}

ImageFormat sniff_image_format(std::span<const uint8_t> data) {
    if (starts_with(data, "\x89PNG\r\n\x1a\n")) return ImageFormat::png;
    if (starts_with(data, "\xff\xd8\xff")) return ImageFormat::jpeg;
    if (starts_with(data, "GIF87a") || starts_with(data, "GIF89a")) return ImageFormat::gif;
    // RIFF is a container shared with other formats; bytes 4 to 7 hold a size, so the telling name
    // is read at offset 8.
    if (starts_with(data, "RIFF") && starts_with(data, "WEBP", 8)) return ImageFormat::webp;
    // Two letters are a weak signature, so the 14 bytes of a BMP file header are required too.
    if (starts_with(data, "BM") && data.size() >= 14) return ImageFormat::bmp;
    return ImageFormat::unknown;
}

std::string_view format_name(ImageFormat format) {
    switch (format) {
        case ImageFormat::png:
            return "png";
        case ImageFormat::jpeg:
            return "jpeg";
        case ImageFormat::gif:
            return "gif";
        case ImageFormat::webp:
            return "webp";
        case ImageFormat::bmp:
            return "bmp";
        case ImageFormat::unknown:
            break;
    }
    return "";
}

std::optional<std::string> decode_limit_error(uint64_t width, uint64_t height,
                                              uint64_t bytes_per_pixel) {
    // Bounding the sides first keeps the product below from overflowing at ordinary pixel sizes.
    if (width > kMaxImageSide || height > kMaxImageSide) {
        return std::string(kUnknownFormatPrefix) + "image side above 16384 pixels";
    }
    // At 4 bytes per pixel, 8192 × 8192 is exactly the limit and passes; one more row is refused.
    if (width * height * bytes_per_pixel > kDecodeAllocationLimit) {
        return std::string(kUnknownFormatPrefix) + "decoded image above 256 MiB";
    }
    return std::nullopt;
}

}  // namespace velmora::images
