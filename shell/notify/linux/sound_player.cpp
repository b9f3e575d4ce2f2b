/*
 * Plays notice sounds by running command-line players and waiting for them. For a file, the head
 * is read, the length of the clip is worked out from its WAV or MP3 header, and that length sets
 * the time limit after which run_process() kills the player. beep() looks up the sound theme's
 * file and plays it the same way, while fallback_beep() leaves the lookup to another program. The
 * last function finds the folder and executable from which the program's own sounds are located.
 */
#include "sound_player.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "notify/sound_files.h"
#include "process.h"

namespace velmora::notify::linux_desktop {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

// Enough of a file to find its header behind any ID3 tag of a custom sound.
constexpr size_t kHeadBytes = size_t{4} * 1024 * 1024;
constexpr milliseconds kUnknownLengthLimit{30000};

// Reads four bytes, lowest first: 44 AC 00 00 gives 44100. The caller makes sure that at + 4 lies
// within the bytes.
uint32_t le32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

std::optional<milliseconds> wav_length(std::span<const uint8_t> head) {
    if (head.size() < 12 ||
        std::string_view(reinterpret_cast<const char*>(head.data()), 4) != "RIFF") {
        return std::nullopt;
    }
    uint32_t byte_rate = 0;
    // Chunks start after the 12-byte RIFF header, each with a 4-byte name and a 4-byte size.
    for (size_t at = 12; at + 8 <= head.size();) {
        const std::string_view id(reinterpret_cast<const char*>(head.data() + at), 4);
        const uint32_t size = le32(head, at + 4);
        // The byte rate lies 16 bytes from the chunk's start: 8 of chunk header, then format,
        // channels and sample rate in 8 more.
        if (id == "fmt " && size >= 16 && at + 20 <= head.size()) byte_rate = le32(head, at + 16);
        if (id == "data") {
            // The format chunk has to come before the data; without a rate there is nothing to
            // divide by.
            if (byte_rate == 0) return std::nullopt;
            // 352800 bytes at 176400 a second give 2000 ms. The product is taken in 64 bits, as it
            // would overflow 32 bits from about 4.3 MB of data.
            return milliseconds(uint64_t{size} * 1000 / byte_rate);
        }
        at += 8 + size + (size % 2);
    }
    return std::nullopt;
}

// Kilobits per second by bitrate index: MPEG-1 Layer III, and the rates of MPEG-2 and 2.5.
constexpr std::array<uint32_t, 16> kMpeg1Layer3 = {0,   32,  40,  48,  56,  64,  80,  96,
                                                   112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<uint32_t, 16> kMpeg1Layer2 = {0,   32,  48,  56,  64,  80,  96,  112,
                                                   128, 160, 192, 224, 256, 320, 384, 0};
// The first and last entries stand for no usable rate, and mp3_length() gives up on them.
constexpr std::array<uint32_t, 16> kMpeg2 = {0,  8,  16, 24,  32,  40,  48,  56,
                                             64, 80, 96, 112, 128, 144, 160, 0};

std::optional<milliseconds> mp3_length(std::span<const uint8_t> head, uint64_t file_size) {
    const auto at = mp3_frame_offset(head);
    if (!at) return std::nullopt;
    const uint8_t b1 = head[*at + 1];
    const uint8_t b2 = head[*at + 2];
    // For a frame starting FF FB 90, FB holds version bits 3 (MPEG-1) and layer bits 1 (Layer
    // III); the upper half of 90 is index 9, which is 128 kbit/s.
    const bool mpeg1 = ((b1 >> 3) & 3) == 3;
    const bool layer3 = ((b1 >> 1) & 3) == 1;
    const auto& table = !mpeg1 ? kMpeg2 : layer3 ? kMpeg1Layer3 : kMpeg1Layer2;
    const uint32_t kbps = table[b2 >> 4];
    if (kbps == 0) return std::nullopt;
    // Bits divided by kilobits per second are milliseconds: 160000 bytes at 128 give 10000 ms. The
    // first frame's rate is taken for the whole file, so a variable rate makes this an estimate.
    return milliseconds((file_size - *at) * 8 / kbps);
}

std::vector<uint8_t> read_head(const fs::path& path, uint64_t& file_size) {
    std::error_code error;
    file_size = fs::file_size(path, error);
    if (error) return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(file_size, kHeadBytes)));
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read; a file that cannot be opened gives an empty head.
    head.resize(static_cast<size_t>(in.gcount()));
    return head;
}

bool paplay(const fs::path& path) {
    uint64_t size = 0;
    const auto head = read_head(path, size);
    const auto limit = play_limit(clip_length(head, size));
    const ProcessOutcome outcome =
        run_process({"paplay", "--", path.string()}, std::nullopt, limit);
    const int* code = std::get_if<int>(&outcome);
    // A failed start, a non-zero exit and a timeout all count as not played.
    return code != nullptr && *code == 0;
}

// The sound theme's file for the information sound, by the XDG data folders.
std::optional<fs::path> theme_information_sound() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= list.size();) {
        // The last entry has no colon after it, so its end is the list's. "/a:/b" gives "/a", then
        // "/b", and start becomes 6, past the size of 5.
        const size_t end = std::min(list.find(':', start), list.size());
        const fs::path folder = list.substr(start, end - start);
        start = end + 1;
        // Also skips the empty entries that doubled or trailing colons leave.
        if (!folder.is_absolute()) continue;
        // An earlier folder wins over a later one; within a folder, the order of these names
        // decides.
        for (const char* name :
             {"dialog-information.oga", "dialog-information.ogg", "dialog-information.wav"}) {
            const fs::path file = folder / "sounds/freedesktop/stereo" / name;
            std::error_code error;
            if (fs::is_regular_file(file, error)) return file;
        }
    }
    return std::nullopt;
}

class PulseSoundPlayer : public SoundPlayer {
  public:
    bool play_file(const fs::path& path, Codec /*codec*/) override { return paplay(path); }
    bool beep() override {
        const auto sound = theme_information_sound();
        // False both when no theme file is found and when playing it failed.
        return sound && paplay(*sound);
    }
    ProcessOutcome fallback_beep() override {
        return run_process({"canberra-gtk-play", "--id=dialog-information"}, std::nullopt,
                           kUnknownLengthLimit);
    }
    void pause(milliseconds length) override { std::this_thread::sleep_for(length); }
};

}  // namespace

std::optional<milliseconds> clip_length(std::span<const uint8_t> head, uint64_t file_size) {
    if (is_valid_wav(head)) return wav_length(head);
    if (is_valid_mp3(head)) return mp3_length(head, file_size);
    return std::nullopt;
}

milliseconds play_limit(std::optional<milliseconds> length) {
    // Twice the length plus two seconds leaves room for a slow start and a rough estimate: a clip
    // of 1500 ms may take 5000 ms.
    return length ? *length * 2 + milliseconds(2000) : kUnknownLengthLimit;
}

std::unique_ptr<SoundPlayer> make_sound_player() {
    return std::make_unique<PulseSoundPlayer>();
}

SoundLocations program_sound_locations() {
    std::error_code error;
    // The link gives the running program's full path: /opt/x/bin/x yields the folder /opt/x. If it
    // cannot be read, both locations stay empty.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // The build and an installed copy keep resources/sounds/ in the folder above bin/.
    return {executable.parent_path().parent_path(), executable};
}

}  // namespace velmora::notify::linux_desktop
