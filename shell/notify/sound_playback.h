#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "nimbrel/base/app_handle.h"
#include "sound_manifest.h"
#include "sound_player.h"

namespace velmora::notify {

inline constexpr const char* kManifestUnavailable = "内置提示音清单不可用";
inline constexpr const char* kUnsupportedPreset = "不支持的提示音选项";
inline constexpr const char* kSelectedSoundFailed = "所选提示音文件不可用或播放失败";
inline constexpr const char* kSystemSoundFailed = "Windows 系统提示音播放失败";
inline constexpr auto kBeepPause = std::chrono::milliseconds(400);

// What "preset" asks for: the kind's custom file, then its default preset, then the system
// sound (automatic); the custom file alone; or one built-in preset.
enum class SoundMode { Automatic, Custom, Preset };

struct SoundChoice {
    SoundMode mode = SoundMode::Automatic;
    NoticeSoundKind kind = NoticeSoundKind::Message;
    std::string preset_id;  // the wanted built-in id (automatic: "default")
};

// The mode and kind, or "不支持的提示音类型" (only outside the automatic mode).
std::variant<SoundChoice, std::string> choose_sound(const std::optional<std::string>& kind,
                                                    const std::optional<std::string>& preset);

struct BuiltinSound {
    std::string file;  // a bare name in "resources/sounds/"
};

// The built-in file of the choice's preset (legacy ids read as "default"), or the error text.
std::variant<BuiltinSound, std::string> builtin_sound(const SoundChoice& choice,
                                                      std::string_view manifest);

// The paths to try, in order.
std::vector<std::string> sound_candidates(const nimbrel::AppHandle& app, const SoundChoice& choice,
                                          const std::optional<std::string>& builtin_file,
                                          const SoundLocations& locations);

// "play_notice_sound": on a blocking-pool thread; returns when the sound has ended.
nimbrel::MaybeError play_notice_sound(const nimbrel::AppHandle& app, SoundPlayer& player,
                                      const SoundLocations& locations,
                                      const std::optional<std::string>& kind,
                                      const std::optional<std::string>& preset);

}  // namespace velmora::notify
