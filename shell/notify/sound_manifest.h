#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::notify {

inline constexpr const char* kUnsupportedSoundKind = "不支持的提示音类型";

// The kinds of notice sound, by their wire names "message", "newVisitor" and "queue".
enum class NoticeSoundKind { Message, NewVisitor, Queue };

// Exactly a wire name: case counts, nothing trimmed.
std::optional<NoticeSoundKind> parse_notice_sound_kind(std::string_view text);
// The wire name.
std::string_view kind_name(NoticeSoundKind kind);
// The base name of the kind's custom file: "message", "new-visitor", "queue".
std::string_view kind_stem(NoticeSoundKind kind);

struct NoticeSoundPreset {
    std::string id;
    std::string file;

    bool operator==(const NoticeSoundPreset&) const = default;
};

struct NoticeSoundPresets {
    std::vector<NoticeSoundPreset> message;
    std::vector<NoticeSoundPreset> new_visitor;
    std::vector<NoticeSoundPreset> queue;

    const std::vector<NoticeSoundPreset>& of(NoticeSoundKind kind) const;
};

// The stored manifest: 910 bytes of UTF-8 in 18 lines ended by CR LF.
std::string_view stored_notice_sound_manifest();

// Strict JSON: an object with the three lists (other members skipped, a list named twice
// refused) or an array of exactly three lists; a preset is {id, file, …} or [id, file].
std::optional<NoticeSoundPresets> parse_notice_sound_manifest(std::string_view text);

}  // namespace velmora::notify
