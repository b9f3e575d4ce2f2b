#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::images {

inline constexpr uint64_t kImageSizeLimit = 20'971'520;
inline constexpr int kDownloadTimeLimitMs = 20'000;
inline constexpr uint32_t kMaxImageSide = 16'384;
inline constexpr uint64_t kDecodeAllocationLimit = 268'435'456;

inline constexpr const char* kInvalidAddress = "图片地址无效";
inline constexpr const char* kUnsafeAddress = "仅支持安全的网络图片";
inline constexpr const char* kSetupFailed = "系统图片读取初始化失败";
inline constexpr const char* kReadFailedPrefix = "图片读取失败：";
inline constexpr const char* kTooLarge = "图片超过 20MB，暂不能处理";
inline constexpr const char* kUnknownFormatPrefix = "图片格式无法识别：";
inline constexpr const char* kEmptyImage = "图片尺寸无效";
inline constexpr const char* kClipboardFailedPrefix = "系统剪贴板写入失败：";
inline constexpr const char* kInvalidSavePath = "保存路径无效";
inline constexpr const char* kWriteFailedPrefix = "图片写入失败：";

using Bytes = std::vector<uint8_t>;
// The bytes, or the error text to answer.
using DownloadResult = std::variant<Bytes, std::string>;

// The oversize text when a declared body length or the bytes read so far pass the limit.
std::optional<std::string> size_limit_error(uint64_t length);

enum class ImageFormat { png, jpeg, gif, webp, bmp, unknown };

// The format by the first bytes of the data alone; TIFF, HTML and the rest are unknown.
ImageFormat sniff_image_format(std::span<const uint8_t> data);
// The decoder's name of the format ("png", "jpeg", "gif", "webp", "bmp"), "" when unknown.
std::string_view format_name(ImageFormat format);

// 8-bit RGBA, row by row from the top: width × height × 4 bytes.
struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    Bytes rgba;
};
using DecodeResult = std::variant<DecodedImage, std::string>;

// The refusal of an image of this size before it is decoded: a side above 16,384 pixels or more
// than 256 MiB of pixels at the given bytes per pixel.
std::optional<std::string> decode_limit_error(uint64_t width, uint64_t height,
                                              uint64_t bytes_per_pixel);

}  // namespace velmora::images
