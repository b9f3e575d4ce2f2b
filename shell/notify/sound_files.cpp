/*
 * Checks, stores and removes the custom sound files of each notice kind. A save judges the format
 * from the bytes, writes the matching .wav or .mp3 under the app's data folder, and only then
 * deletes the kind's file of the other format. Both the save and the reset get their paths from
 * the same two path functions, so they agree on names. Failures come back as texts, and system
 * errors carry their number.
 */
#include "sound_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace velmora::notify {

namespace fs = std::filesystem;

namespace {

// Little-endian, whatever the machine's own order. The caller must make sure that four bytes
// follow from at, since a span's index is not checked.
uint32_t le32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// The caller must have checked that the whole tag fits from at on.
bool tag_at(std::span<const uint8_t> bytes, size_t at, std::string_view tag) {
    for (size_t i = 0; i < tag.size(); ++i) {
        if (bytes[at + i] != static_cast<uint8_t>(tag[i])) return false;
    }
    return true;
}

// Tests the eleven sync bits, then refuses the reserved version, layer and sample rate and the bit
// rate indexes 0 and 15. FF FB 90 passes: version bits 3, layer bits 1, bit rate index 9, sample
// rate index 0.
bool is_frame_header(uint8_t b0, uint8_t b1, uint8_t b2) {
    return b0 == 0xFF && b1 >= 0xE0 && ((b1 >> 3) & 3) != 1 && ((b1 >> 1) & 3) != 0 &&
           (b2 >> 4) != 0 && (b2 >> 4) != 15 && ((b2 >> 2) & 3) != 3;
}

std::string system_text(int error) {
    return std::error_code(error, std::generic_category()).message() + " (os error " +
           std::to_string(error) + ")";
}

// Something is there when its metadata can be read; a failed removal answers at once.
nimbrel::MaybeError remove_if_present(const fs::path& path) {
    struct stat info {};
    // lstat looks at a link itself, so a link whose target is gone still counts as present and is
    // unlinked.
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    if (::unlink(path.c_str()) != 0) return system_text(errno);
    return std::nullopt;
}

// The whole buffer into a fresh file beside the target, then renamed over it.
nimbrel::MaybeError write_replacing(const fs::path& path, std::span<const uint8_t> bytes) {
    static std::atomic<unsigned> counter{0};
    fs::path temporary = path;
    // Process id and counter keep concurrent saves apart, and O_EXCL refuses a name that already
    // exists. Staying in the target's folder keeps the rename within one directory.
    temporary += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return system_text(errno);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) {
            // The error is kept first because close and unlink may overwrite errno. A write that
            // takes nothing sets no errno, so it is reported as EIO instead of looping forever.
            const int error = step < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temporary.c_str());
            return system_text(error);
        }
        written += static_cast<size_t>(step);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return system_text(error);
    }
    // Until this succeeds the old file stands untouched under its name; the rename then swaps it
    // in one step.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return system_text(error);
    }
    return std::nullopt;
}

}  // namespace

bool is_valid_wav(std::span<const uint8_t> bytes) {
    if (bytes.size() < 44 || !tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) return false;
    bool format = false;
    bool data = false;
    uint64_t offset = 12;
    // Eight bytes must remain for a chunk's tag and size, which keeps the reads below in range.
    while (offset + 8 <= bytes.size()) {
        const auto at = static_cast<size_t>(offset);
        const uint32_t size = le32(bytes, at + 4);
        // The sum is 64 bits wide, so a size near 4 GB cannot wrap round and pass the length
        // check. A "fmt " chunk of 16 bytes at 12 ends at 36, and one that claims more than the
        // buffer holds fails the whole file.
        const uint64_t end = offset + 8 + size;
        if (end > bytes.size()) return false;
        if (tag_at(bytes, at, "fmt ") && size >= 16) format = true;
        if (tag_at(bytes, at, "data") && size > 0) data = true;
        if (format && data) return true;
        // Chunks start at even offsets: a chunk of 5 bytes at 36 ends at 49, and the next begins
        // at 50.
        offset = end + (size % 2);
    }
    return false;
}

bool is_valid_mp3(std::span<const uint8_t> bytes) {
    return mp3_frame_offset(bytes).has_value();
}

std::optional<size_t> mp3_frame_offset(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    uint64_t start = 0;
    if (bytes.size() >= 10 && tag_at(bytes, 0, "ID3")) {
        // The tag's size uses seven bits of each byte, so a set top bit means that this is no
        // valid size.
        for (size_t i = 6; i < 10; ++i) {
            if (bytes[i] >= 0x80) return std::nullopt;
        }
        const uint64_t tag_size = uint64_t{bytes[6]} << 21 | uint64_t{bytes[7]} << 14 |
                                  uint64_t{bytes[8]} << 7 | uint64_t{bytes[9]};
        // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so audio starts at 267, or at 277 when the
        // flag 0x10 announces a ten-byte footer.
        start = 10 + tag_size + ((bytes[5] & 0x10) != 0 ? 10 : 0);
        if (start >= bytes.size()) return std::nullopt;
    }
    const uint64_t end = std::min<uint64_t>(start + 4096, bytes.size());
    if (end - start < 4) return std::nullopt;
    // A match needs room for a full four-byte header, though only three bytes are tested; the last
    // place tried is thus 4,092 bytes after the start.
    for (auto i = static_cast<size_t>(start); i + 4 <= end; ++i) {
        if (is_frame_header(bytes[i], bytes[i + 1], bytes[i + 2])) return i;
    }
    return std::nullopt;
}

PathOrError custom_notice_sound_path(const nimbrel::AppHandle& app, std::string_view kind,
                                     SoundFormat format) {
    const auto parsed = parse_notice_sound_kind(kind);
    // The explicit std::string selects the error alternative; a bare character pointer could
    // equally become a path.
    if (!parsed) return std::string(kUnsupportedSoundKind);
    const auto folder = app.app_data_dir();
    if (!folder) return std::string(kUnknownPath);
    return *folder / "sounds" /
           (std::string(kind_stem(*parsed)) + (format == SoundFormat::Wav ? ".wav" : ".mp3"));
}

PathsOrError custom_notice_sound_paths(const nimbrel::AppHandle& app, std::string_view kind) {
    auto mp3 = custom_notice_sound_path(app, kind, SoundFormat::Mp3);
    if (auto* error = std::get_if<std::string>(&mp3)) return *error;
    auto wav = custom_notice_sound_path(app, kind, SoundFormat::Wav);
    if (auto* error = std::get_if<std::string>(&wav)) return *error;
    return std::pair{std::get<fs::path>(mp3), std::get<fs::path>(wav)};
}

nimbrel::MaybeError save_notice_sound(const nimbrel::AppHandle& app, std::string_view kind,
                                      std::span<const uint8_t> bytes) {
    if (!parse_notice_sound_kind(kind)) return kUnsupportedSoundKind;
    if (bytes.size() > kCustomSoundMaxBytes) return kSoundTooLarge;
    SoundFormat format = SoundFormat::Wav;
    // WAV goes first because its samples may contain bytes that look like an MP3 frame header,
    // which would store it as .mp3.
    if (!is_valid_wav(bytes)) {
        if (!is_valid_mp3(bytes)) return kSoundNotAudio;
        format = SoundFormat::Mp3;
    }
    const auto target = custom_notice_sound_path(app, kind, format);
    if (const auto* error = std::get_if<std::string>(&target)) return *error;
    const auto& path = std::get<fs::path>(target);
    if (!path.has_parent_path()) return kSoundFolderMissing;
    std::error_code created;
    fs::create_directories(path.parent_path(), created);
    if (created) return system_text(created.value());
    if (auto error = write_replacing(path, bytes)) return error;
    const auto both = custom_notice_sound_paths(app, kind);
    if (const auto* error = std::get_if<std::string>(&both)) return *error;
    const auto& [mp3, wav] = std::get<0>(both);
    // The other format goes only after the new file is in place, so a failed write loses nothing.
    // It has to go, because a leftover MP3 comes before the WAV in the order of the paths.
    for (const fs::path* other : {&mp3, &wav}) {
        if (*other == path) continue;
        if (auto error = remove_if_present(*other)) return error;
    }
    return std::nullopt;
}

nimbrel::MaybeError reset_notice_sound(const nimbrel::AppHandle& app, std::string_view kind) {
    if (!parse_notice_sound_kind(kind)) return kUnsupportedSoundKind;
    const auto both = custom_notice_sound_paths(app, kind);
    if (const auto* error = std::get_if<std::string>(&both)) return *error;
    const auto& [mp3, wav] = std::get<0>(both);
    // Missing files count as removed, so a reset with no custom sound succeeds.
    for (const fs::path* path : {&mp3, &wav}) {
        if (auto error = remove_if_present(*path)) return error;
    }
    return std::nullopt;
}

}  // namespace velmora::notify
