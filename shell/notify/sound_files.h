#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "nimbrel/base/app_handle.h"
#include "sound_manifest.h"

namespace velmora::notify {

inline constexpr size_t kCustomSoundMaxBytes = 2097152;
inline constexpr const char* kSoundTooLarge = "提示音文件不能超过 2MB";
inline constexpr const char* kSoundNotAudio = "仅支持有效的 MP3 或 WAV 提示音文件";
inline constexpr const char* kSoundFolderMissing = "提示音目录不可用";
inline constexpr const char* kUnknownPath = "unknown path";

enum class SoundFormat { Wav, Mp3 };

// RIFF/WAVE with a "fmt " chunk of at least 16 bytes and a non-empty "data" chunk.
bool is_valid_wav(std::span<const uint8_t> bytes);
// An MPEG audio frame header within 4,096 bytes of the audio start (after an ID3v2 tag).
bool is_valid_mp3(std::span<const uint8_t> bytes);
// Where that frame header starts.
std::optional<size_t> mp3_frame_offset(std::span<const uint8_t> bytes);

// The kind's custom file of one format in "<data folder>/sounds", or the error text.
using PathOrError = std::variant<std::filesystem::path, std::string>;
PathOrError custom_notice_sound_path(const nimbrel::AppHandle& app, std::string_view kind,
                                     SoundFormat format);
// Both files, MP3 first.
using PathsOrError =
    std::variant<std::pair<std::filesystem::path, std::filesystem::path>, std::string>;
PathsOrError custom_notice_sound_paths(const nimbrel::AppHandle& app, std::string_view kind);

// "save_notice_sound": checks the bytes by their content, stores them as the kind's one custom
// file. The bytes go to a temporary file renamed into place, so a failed save leaves the stored
// sound whole and a play never reads a half-written file.
nimbrel::MaybeError save_notice_sound(const nimbrel::AppHandle& app, std::string_view kind,
                                      std::span<const uint8_t> bytes);
// "reset_notice_sound": removes the kind's custom files, MP3 first.
nimbrel::MaybeError reset_notice_sound(const nimbrel::AppHandle& app, std::string_view kind);

}  // namespace velmora::notify
