#include <gtest/gtest.h>

#include <fstream>

#include "fakes.h"
#include "notify/linux/process.h"
#include "notify/linux/sound_player.h"
#include "notify/sound_files.h"
#include "notify/sound_playback.h"

namespace velmora::notify::linux_desktop {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

TEST(NoticeProcess, ExitCodesInputAsDataAndStartErrors) {
    EXPECT_EQ(run_process({"true"}), ProcessOutcome(0));
    EXPECT_EQ(run_process({"false"}), ProcessOutcome(1));
    // The text reaches the program unchanged on its standard input; nothing of it runs.
    const std::string text = "a\"$(touch /tmp/x)\"; `b` '\n";
    EXPECT_EQ(run_process({"grep", "-qxF", "--", "a\"$(touch /tmp/x)\"; `b` '"}, text),
              ProcessOutcome(0));
    EXPECT_EQ(run_process({"velmora-no-such-program"}),
              ProcessOutcome(std::string("No such file or directory (os error 2)")));
    // A program that outlives its limit is ended.
    EXPECT_EQ(run_process({"sleep", "30"}, std::nullopt, milliseconds(50)),
              ProcessOutcome(kTimedOutExitCode));
}

// The build keeps the built-in sounds in the folder above bin/ (and tests/): the one place
// looked at, so a built-in sound plays without a failure line first.
TEST(NoticeSoundLocations, TheBuiltInSoundsAreWhereTheProgramLooks) {
    testing::FakeApp app{std::nullopt};
    const SoundChoice preset{SoundMode::Preset, NoticeSoundKind::Message, "default"};
    const auto candidates =
        sound_candidates(app, preset, std::string("message-bell.wav"), program_sound_locations());
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(candidates[0])) << candidates[0];
}

TEST(NoticeSoundLength, ReadFromTheBytes) {
    const fs::path folder = fs::path(VELMORA_SHELL_SOURCE_DIR) / "../resources/sounds";
    const std::pair<const char*, int> builtins[] = {
        {"service-desk-dingdong.wav", 700}, {"soft-dingdong.wav", 820},
        {"bright-double.wav", 630},         {"soft-ping.wav", 430},
        {"message-bell.wav", 794},          {"new-visitor.wav", 1635},
        {"mandarin-male.wav", 1555},        {"queue-chime.wav", 880},
    };
    for (const auto& [name, ms] : builtins) {
        std::ifstream in(folder / name, std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(clip_length(bytes, bytes.size()), milliseconds(ms)) << name;
    }
    // 128 kbit/s: 16,000 bytes a second.
    std::vector<uint8_t> mp3(48000, 0);
    mp3[0] = 0xFF;
    mp3[1] = 0xFB;
    mp3[2] = 0x90;
    EXPECT_EQ(clip_length(mp3, mp3.size()), milliseconds(3000));
    EXPECT_EQ(clip_length(std::vector<uint8_t>(100, 1), 100), std::nullopt);
    EXPECT_EQ(play_limit(milliseconds(3000)), milliseconds(8000));
    EXPECT_EQ(play_limit(std::nullopt), milliseconds(30000));
}

}  // namespace
}  // namespace velmora::notify::linux_desktop
