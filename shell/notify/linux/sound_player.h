#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "notify/sound_player.h"

namespace velmora::notify::linux_desktop {

// How long a clip lasts, read from its bytes: a WAV's data size over its byte rate, an MP3's
// size over the bit rate of its first frame. Nothing when the bytes tell neither.
std::optional<std::chrono::milliseconds> clip_length(std::span<const uint8_t> head,
                                                     uint64_t file_size);

// The time a play may take before it counts as failed: twice the clip's length and 2 s more, or
// 30 s for a clip of unknown length.
std::chrono::milliseconds play_limit(std::optional<std::chrono::milliseconds> length);

// Plays through PulseAudio's paplay; the desktop sound theme's "dialog-information" stands for
// the system sound, canberra-gtk-play as its second way.
std::unique_ptr<SoundPlayer> make_sound_player();

// The running program, and the folder above its bin/ as the resource folder: the build and an
// installed copy keep the built-in sounds in its resources/sounds/.
SoundLocations program_sound_locations();

}  // namespace velmora::notify::linux_desktop
