/*
 * Turns a kind and a preset, both optional texts, into one sound that is played. The request first
 * becomes a mode, a kind and a preset id; the manifest then gives the built-in file, and the two
 * together give an ordered list of files to try. The first file that plays ends the work, and each
 * one that fails leaves a diagnostic. Only the automatic mode goes on to the system beep and its
 * fallback; a sound the user picked ends in an error instead.
 */
#include "sound_playback.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "core/diagnostics.h"
#include "sound_files.h"

namespace velmora::notify {

namespace fs = std::filesystem;

namespace {

// Ids of earlier versions that now mean the kind's default sound.
bool is_legacy_default(NoticeSoundKind kind, std::string_view id) {
    switch (kind) {
        case NoticeSoundKind::Queue:
            return id == "queue-male" || id == "queue-female";
        case NoticeSoundKind::NewVisitor:
            return id == "visitor-male" || id == "visitor-standard" || id == "visitor-friendly";
        case NoticeSoundKind::Message:
            return false;
    }
    return false;
}

// A bare name of our own characters ending in ".wav" or ".mp3": never a path elsewhere.
bool is_safe_sound_name(std::string_view name) {
    // The length test also keeps the cut of the last four characters below in range.
    if (name.size() < 4 || name.find("..") != std::string_view::npos) return false;
    const bool allowed = std::all_of(name.begin(), name.end(), [](char c) {
        // The cast matters because isalnum is undefined for negative values, which bytes of UTF-8
        // text can be as plain char.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
    });
    const std::string_view ending = name.substr(name.size() - 4);
    return allowed && (ending == ".wav" || ending == ".mp3");
}

bool names_file(const fs::path& path) {
    std::error_code error;
    // The overload with an error code does not throw: a path that cannot be examined simply counts
    // as no file.
    return fs::is_regular_file(path, error);
}

bool is_mp3_name(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp3";
}

nlohmann::json optional_text(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

std::variant<SoundChoice, std::string> choose_sound(const std::optional<std::string>& kind,
                                                    const std::optional<std::string>& preset) {
    // The automatic mode is lenient: a missing or unknown kind plays the message sound. With an
    // explicit preset, a missing kind also means "message", but an unknown one is an error.
    if (!preset || *preset == "auto") {
        SoundChoice choice{SoundMode::Automatic, NoticeSoundKind::Message, "default"};
        if (kind == "queue") choice.kind = NoticeSoundKind::Queue;
        if (kind == "newVisitor") choice.kind = NoticeSoundKind::NewVisitor;
        return choice;
    }
    const auto parsed = parse_notice_sound_kind(kind.value_or("message"));
    if (!parsed) return std::string(kUnsupportedSoundKind);
    // Custom carries no preset id, as no manifest entry is looked up for it.
    if (*preset == "custom") return SoundChoice{SoundMode::Custom, *parsed, ""};
    return SoundChoice{SoundMode::Preset, *parsed, *preset};
}

std::variant<BuiltinSound, std::string> builtin_sound(const SoundChoice& choice,
                                                      std::string_view manifest) {
    const auto presets = parse_notice_sound_manifest(manifest);
    if (!presets) return std::string(kManifestUnavailable);
    // For the queue kind "queue-male" becomes "default", which the stored manifest maps to
    // "new-visitor.wav". The same id under the message kind is looked up as it stands and refused.
    const std::string wanted =
        is_legacy_default(choice.kind, choice.preset_id) ? "default" : choice.preset_id;
    const auto& list = presets->of(choice.kind);
    const auto entry = std::find_if(
        list.begin(), list.end(), [&wanted](const NoticeSoundPreset& p) { return p.id == wanted; });
    // The name is joined into a path later, so an entry that is no bare sound name is refused just
    // like an unknown id.
    if (entry == list.end() || !is_safe_sound_name(entry->file)) {
        return std::string(kUnsupportedPreset);
    }
    return BuiltinSound{entry->file};
}

std::vector<std::string> sound_candidates(const nimbrel::AppHandle& app, const SoundChoice& choice,
                                          const std::optional<std::string>& builtin_file,
                                          const SoundLocations& locations) {
    std::vector<std::string> candidates;
    // The user's own files come before the built-in one, MP3 ahead of WAV, and are listed only if
    // they exist.
    if (choice.mode != SoundMode::Preset) {
        const auto paths = custom_notice_sound_paths(app, kind_name(choice.kind));
        // An error text is passed over here: the automatic mode can still use the built-in file,
        // while the custom mode ends with an empty list and so with the caller's error.
        if (const auto* both = std::get_if<0>(&paths)) {
            for (const fs::path* path : {&both->first, &both->second}) {
                if (names_file(*path)) candidates.push_back(path->string());
            }
        }
    }
    if (choice.mode == SoundMode::Custom || !builtin_file) return candidates;
    const std::string relative = "resources/sounds/" + *builtin_file;
    if (locations.resource_dir) candidates.push_back((*locations.resource_dir / relative).string());
    // For /opt/app/bin/shell this gives /opt/app/resources/sounds/ and the file. A bare "shell" or
    // "bin/shell" has no folder above its own and adds nothing.
    if (locations.executable && locations.executable->parent_path().has_parent_path()) {
        const std::string beside =
            (locations.executable->parent_path().parent_path() / relative).string();
        // Both places are often the same folder; without this check a failing file would be tried
        // and logged twice.
        if (std::find(candidates.begin(), candidates.end(), beside) == candidates.end()) {
            candidates.push_back(beside);
        }
    }
    return candidates;
}

nimbrel::MaybeError play_notice_sound(const nimbrel::AppHandle& app, SoundPlayer& player,
                                      const SoundLocations& locations,
                                      const std::optional<std::string>& kind,
                                      const std::optional<std::string>& preset) {
    const auto chosen = choose_sound(kind, preset);
    if (const auto* error = std::get_if<std::string>(&chosen)) return *error;
    const auto& choice = std::get<SoundChoice>(chosen);
    std::optional<std::string> builtin_file;
    // Custom needs no manifest. For the other modes a manifest or preset error returns before any
    // file is tried.
    if (choice.mode != SoundMode::Custom) {
        const auto builtin = builtin_sound(choice, stored_notice_sound_manifest());
        if (const auto* error = std::get_if<std::string>(&builtin)) return *error;
        builtin_file = std::get<BuiltinSound>(builtin).file;
    }
    for (const std::string& candidate : sound_candidates(app, choice, builtin_file, locations)) {
        const fs::path path(candidate);
        // Built-in files were listed unchecked, and a custom one may have gone since. The flag
        // also tells a missing file from one that would not play in the diagnostic.
        const bool exists = names_file(path);
        const auto codec = is_mp3_name(path) ? SoundPlayer::Codec::Mp3 : SoundPlayer::Codec::Other;
        if (exists && player.play_file(path, codec)) return std::nullopt;
        core::write_diagnostic(app, "notice_sound.windows_file_failed",
                               nlohmann::json{{"path", candidate},
                                              {"kind", optional_text(kind)},
                                              {"preset", optional_text(preset)},
                                              {"exists", exists}});
    }
    // Playing some other sound would hide that the chosen one failed.
    if (choice.mode != SoundMode::Automatic) return kSelectedSoundFailed;
    if (player.beep()) {
        player.pause(kBeepPause);
        return std::nullopt;
    }
    core::write_diagnostic(app, "notice_sound.windows_beep_failed");
    const ProcessOutcome fallback = player.fallback_beep();
    // The outcome holds either an error text, passed on as it is, or an exit code, where anything
    // but 0 counts as failure.
    if (const auto* error = std::get_if<std::string>(&fallback)) return *error;
    if (std::get<int>(fallback) != 0) return kSystemSoundFailed;
    return std::nullopt;
}

}  // namespace velmora::notify
