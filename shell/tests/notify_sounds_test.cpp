/*
 * Exercises notice sounds from the stored preset manifest to playback and speech. Pure functions
 * (manifest reader, WAV and MP3 recognition, sound choice) are called directly with tables of
 * inputs. The page-facing commands go through a harness whose call answers "null" for success and
 * "!" plus the error text for failure. Its temporary folder holds the saved sounds, and its player
 * and speaker record what they were asked to do, so results are read back from files, recordings
 * and diagnostic lines. Steps inside a test often build on files left by earlier steps.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "notify/sound_files.h"
#include "notify/sound_manifest.h"
#include "notify/sound_playback.h"
#include "notify_harness.h"

namespace velmora::notify {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::NoticeHarness;
using Bytes = std::vector<uint8_t>;

// Size, line count and CRLF ending pin the raw text, so an edit that changes its length fails here
// even if it still parses to the same presets. The ten presets are 5 for message, 2 for newVisitor
// and 3 for queue.
TEST(SoundManifest, TheStoredTextIsTheTableOfTenPresets) {
    const std::string_view text = stored_notice_sound_manifest();
    EXPECT_EQ(text.size(), 910u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18);
    EXPECT_EQ(std::string(text.substr(text.size() - 3)), "}\r\n");
    const auto presets = parse_notice_sound_manifest(text);
    ASSERT_TRUE(presets);
    // Joins the pairs in stored order with a space after each, so a reordered list fails too and
    // the expected strings must end in a space.
    const auto list = [](const std::vector<NoticeSoundPreset>& presets_of_kind) {
        std::string joined;
        for (const auto& p : presets_of_kind) joined += p.id + "=" + p.file + " ";
        return joined;
    };
    EXPECT_EQ(
        list(presets->message),
        "default=service-desk-dingdong.wav soft-dingdong=soft-dingdong.wav "
        "bright-double=bright-double.wav soft-ping=soft-ping.wav message-bell=message-bell.wav ");
    EXPECT_EQ(list(presets->new_visitor),
              "default=new-visitor.wav visitor-natural-male=mandarin-male.wav ");
    EXPECT_EQ(list(presets->queue),
              "default=new-visitor.wav queue-natural-male=mandarin-male.wav "
              "queue-chime=queue-chime.wav ");
}

// Whitespace may follow the value, but any other trailing text or a leading byte order mark
// refuses it. Unknown keys are skipped whatever they hold, even repeated ones such as "label",
// while a repeated or missing known key refuses the whole text. The array form is positional:
// exactly three lists, and exactly two strings per preset.
TEST(SoundManifest, ReaderRules) {
    const std::string stored(stored_notice_sound_manifest());
    // Has no outer braces so that a case can append another key, as the one that adds a second
    // "queue" does.
    const std::string lists = R"("message":[{"id":"a","file":"a.wav"}],"newVisitor":[],"queue":[])";
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {stored + " \t\r\n", true},
        {stored + "}", false},
        {stored + "x", false},
        {"\xEF\xBB\xBF" + stored, false},
        {"{" + lists + "}", true},
        {"{" + lists + R"(,"extra":{"message":[1,2],"id":[{"id":1,"id":2}]})" + "}", true},
        {R"({"message":[{"id":"a","file":"a.wav","label":"x","label":"y"}],"newVisitor":[],"queue":[]})",
         true},
        {R"({"message":[{"id":"a"}],"newVisitor":[],"queue":[]})", false},
        {R"({"message":[{"id":"a","id":"b","file":"f.wav"}],"newVisitor":[],"queue":[]})", false},
        {R"({"message":[{"id":1,"file":"f.wav"}],"newVisitor":[],"queue":[]})", false},
        {R"({"message":[],"newVisitor":[]})", false},
        {"{" + lists + R"(,"queue":[])" + "}", false},
        {R"({"message":{},"newVisitor":[],"queue":[]})", false},
        {R"([[["a","a.wav"]],[],[]])", true},
        {R"([[["a","a.wav","x"]],[],[]])", false},
        {R"([[],[]])", false},
        {R"([[],[],[],[]])", false},
        {"\"message\"", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_notice_sound_manifest(c.text).has_value(), c.accepted) << c.text;
    }
    // The table checks only acceptance. This checks where positions land: the first list is
    // message, the second newVisitor, the third queue.
    const auto arrays = parse_notice_sound_manifest(R"([[["a","a.wav"]],[],[["q","q.wav"]]])");
    ASSERT_TRUE(arrays);
    EXPECT_EQ(arrays->message, (std::vector<NoticeSoundPreset>{{"a", "a.wav"}}));
    EXPECT_TRUE(arrays->new_visitor.empty());
    EXPECT_EQ(arrays->queue, (std::vector<NoticeSoundPreset>{{"q", "q.wav"}}));
}

// A PCM WAV of the given chunks after "RIFF size WAVE".
Bytes riff(const std::vector<std::pair<std::string, Bytes>>& chunks, size_t declared_extra = 0) {
    // The four size bytes after RIFF stay zero in every file built here, and the good ones still
    // pass, so recognition must not depend on that field.
    Bytes bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto& [id, body] : chunks) {
        bytes.insert(bytes.end(), id.begin(), id.end());
        // A nonzero declared_extra overstates every chunk's size without adding bytes, so the size
        // no longer leads to the next header.
        const auto size = static_cast<uint32_t>(body.size() + declared_extra);
        // RIFF sizes are little-endian: 16 is written as 10 00 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(size >> shift));
        bytes.insert(bytes.end(), body.begin(), body.end());
        // Chunks start at even offsets, so an odd body gets a pad byte that its size does not
        // count: a LIST body of 3 declares 3 but takes up 4.
        if (body.size() % 2 == 1 && declared_extra == 0) bytes.push_back(0);
    }
    return bytes;
}

Bytes zeros(size_t n) {
    return Bytes(n, 0);
}

// Chunk order is free, but fmt needs at least 16 bytes and data at least one. The rejected "fmt of
// 14" and "empty data" files are padded out to 62 and 60 bytes, so their total length is not what
// fails them.
TEST(SoundContent, WavChunkWalk) {
    const struct {
        const char* name;
        Bytes bytes;
        bool valid;
    } cases[] = {
        {"fmt then data", riff({{"fmt ", zeros(16)}, {"data", zeros(8)}}), true},
        {"data then fmt", riff({{"data", zeros(8)}, {"fmt ", zeros(16)}}), true},
        {"odd chunk padded", riff({{"LIST", zeros(3)}, {"fmt ", zeros(16)}, {"data", zeros(8)}}),
         true},
        {"fmt of 14", riff({{"fmt ", zeros(14)}, {"data", zeros(20)}}), false},
        {"empty data", riff({{"fmt ", zeros(16)}, {"data", {}}, {"junk", zeros(8)}}), false},
        {"data past the end", riff({{"fmt ", zeros(16)}, {"data", zeros(8)}}, 1), false},
        {"short",
         [] {
             // The full file is 12 + 24 + 12 = 48 bytes. Cutting it to 43 leaves it one byte short
             // of the 44 that the RIFF head, the fmt chunk and the data header need.
             auto b = riff({{"fmt ", zeros(16)}, {"data", zeros(4)}});
             b.resize(43);
             return b;
         }(),
         false},
        {"not WAVE",
         [] {
             auto b = riff({{"fmt ", zeros(16)}, {"data", zeros(8)}});
             // Index 8 is the first letter of WAVE; the chunks behind it stay intact.
             b[8] = 'X';
             return b;
         }(),
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_wav(c.bytes), c.valid) << c.name;
}

Bytes at_offset(size_t offset, Bytes header, size_t total) {
    // The total is only a minimum: the buffer grows when the header would not fit, so the copy
    // below stays in bounds.
    Bytes bytes(std::max(total, offset + header.size()), 0);
    std::copy(header.begin(), header.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

Bytes id3(uint8_t flags, std::array<uint8_t, 4> size, Bytes rest) {
    // The size bytes are written as given, without checking them against rest, so a case can lie
    // about the tag's length. ID3 sizes carry seven bits per byte: {0, 0, 0, 20} means 20 and {0,
    // 0, 1, 0} means 128.
    Bytes bytes(10 + rest.size(), 0);
    const std::array<uint8_t, 10> header{'I',   'D',     '3',     4,       0,
                                         flags, size[0], size[1], size[2], size[3]};
    for (size_t i = 0; i < header.size(); ++i) bytes[i] = header[i];
    for (size_t i = 0; i < rest.size(); ++i) bytes[10 + i] = rest[i];
    return bytes;
}

// FF FB 90 reads as sync bits, version 11, layer 01, bitrate index 9 and sample rate index 0. Each
// bad header changes one field: F0 makes the bitrate 15, 9C the sample rate 3, F9 the layer 00 and
// EB the version 01. A frame may start at most 4092 bytes into the audio.
TEST(SoundContent, Mp3FrameHeaderSearch) {
    const Bytes good{0xFF, 0xFB, 0x90, 0x00};
    // Behind a ten-byte tag header these zeros put the frame at offset 30. A tag of 20 ends there,
    // and so does a tag of 10 plus a ten-byte footer. A plain search from offset 0 would also
    // reach 30, so the two refused tag cases show that a bad tag size rejects the file instead of
    // being ignored.
    Bytes tagged_rest = zeros(20);
    tagged_rest.insert(tagged_rest.end(), good.begin(), good.end());
    const struct {
        const char* name;
        Bytes bytes;
        bool valid;
    } cases[] = {
        {"MPEG-1 Layer III", good, true},
        {"bitrate 15", {0xFF, 0xFB, 0xF0, 0x00}, false},
        {"bitrate 0", {0xFF, 0xFB, 0x00, 0x00}, false},
        {"sample rate 3", {0xFF, 0xFB, 0x9C, 0x00}, false},
        {"layer 00", {0xFF, 0xF9, 0x90, 0x00}, false},
        {"version 01", {0xFF, 0xEB, 0x90, 0x00}, false},
        {"three bytes", {0xFF, 0xFB, 0x90}, false},
        {"at 4092", at_offset(4092, good, 4096), true},
        {"at 4093", at_offset(4093, good, 5000), false},
        {"behind a tag of 20", id3(0, {0, 0, 0, 20}, tagged_rest), true},
        {"footer moves the start", id3(0x10, {0, 0, 0, 10}, tagged_rest), true},
        {"tag size high bit", id3(0, {0, 0, 0x80, 20}, tagged_rest), false},
        {"tag past the end", id3(0, {0, 0, 1, 0}, tagged_rest), false},
        {"broken WAV with a frame",
         [&] {
             // The overstated sizes spoil the WAV structure, yet the frame at offset 52 is enough:
             // the MP3 check does not care that the bytes begin with RIFF.
             auto b = riff({{"fmt ", zeros(16)}, {"data", zeros(8)}}, 100);
             b.insert(b.end(), good.begin(), good.end());
             return b;
         }(),
         true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_mp3(c.bytes), c.valid) << c.name;
    // Counted from the audio start after the tag: 10 + 20 + 4092 is the last start found.
    Bytes late = id3(0, {0, 0, 0, 20}, zeros(20));
    auto with_frame_at = [&](size_t from_audio) {
        Bytes b = late;
        // The 100 spare bytes keep the end of the file away from the frame, so a refusal at 4093
        // can come only from the search limit.
        b.resize(30 + from_audio + 4 + 100, 0);
        std::copy(good.begin(), good.end(),
                  b.begin() + static_cast<std::ptrdiff_t>(30 + from_audio));
        return b;
    };
    EXPECT_TRUE(is_valid_mp3(with_frame_at(4092)));
    EXPECT_FALSE(is_valid_mp3(with_frame_at(4093)));
}

class CustomSounds : public ::testing::Test {
  protected:
    fs::path sounds() const { return h.temp.path() / "sounds"; }
    // Sorted because directory order is unspecified. Folders are listed as well as files, which
    // the failed-save test relies on.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        // Iterating a missing folder would throw, and the folder need not exist before a save.
        if (!fs::exists(sounds())) return names;
        for (const auto& entry : fs::directory_iterator(sounds()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string save(const std::string& kind, const Bytes& bytes) {
        return h.call("save_notice_sound", {{"kind", kind}, {"data", bytes}});
    }

    NoticeHarness h;
    Bytes wav = riff({{"fmt ", zeros(16)}, {"data", zeros(8)}});
    // A valid frame header plus three more bytes, enough to compare stored content exactly.
    Bytes mp3{0xFF, 0xFB, 0x90, 0x00, 1, 2, 3};
};

// Inputs with two faults show the order: an oversized sound of an unknown kind reports the kind,
// then with a known kind it reports the size. Content is judged last. Kinds are case-sensitive,
// and none of the refused saves leaves a file.
TEST_F(CustomSounds, ChecksComeBeforeTheDiskInTheirOrder) {
    Bytes big = wav;
    // Zeros after the last chunk leave the WAV valid, so size is the only fault once the kind is
    // right.
    big.resize(kCustomSoundMaxBytes + 1, 0);
    EXPECT_EQ(save("visitor", big), std::string("!") + kUnsupportedSoundKind);
    EXPECT_EQ(save("message", big), std::string("!") + kSoundTooLarge);
    EXPECT_EQ(save("message", {}), std::string("!") + kSoundNotAudio);
    EXPECT_EQ(save("Message", wav), std::string("!") + kUnsupportedSoundKind);
    EXPECT_TRUE(files().empty());
    // The limit is inclusive: exactly kCustomSoundMaxBytes is stored in full.
    big.resize(kCustomSoundMaxBytes);
    EXPECT_EQ(save("message", big), "null");
    EXPECT_EQ(fs::file_size(sounds() / "message.wav"), kCustomSoundMaxBytes);
}

// The extension follows the detected bytes, and saving the other format removes the earlier file
// of that kind while other kinds stay untouched.
TEST_F(CustomSounds, OneFilePerKindInTheDetectedFormatAndResetRemovesBoth) {
    EXPECT_EQ(save("message", wav), "null");
    EXPECT_EQ(save("newVisitor", mp3), "null");
    EXPECT_EQ(files(), (std::vector<std::string>{"message.wav", "new-visitor.mp3"}));
    EXPECT_EQ(save("message", mp3), "null");
    EXPECT_EQ(files(), (std::vector<std::string>{"message.mp3", "new-visitor.mp3"}));
    std::ifstream stored(sounds() / "message.mp3", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(stored), {}), mp3);
    // Puts both formats of one kind on disk, a state that ordinary saves do not leave, to show
    // that a reset removes both. Resetting queue, which has no file, still succeeds.
    std::ofstream(sounds() / "message.wav") << "left from a failed removal";
    EXPECT_EQ(h.call("reset_notice_sound", {{"kind", "message"}}), "null");
    EXPECT_EQ(h.call("reset_notice_sound", {{"kind", "queue"}}), "null");
    EXPECT_EQ(h.call("reset_notice_sound", {{"kind", "x"}}),
              std::string("!") + kUnsupportedSoundKind);
    EXPECT_EQ(files(), std::vector<std::string>{"new-visitor.mp3"});
}

TEST_F(CustomSounds, AFailedSaveLeavesTheStoredSoundWholeAndNoPartialFile) {
    ASSERT_EQ(save("queue", mp3), "null");
    // A folder where the WAV goes: the rename into place fails.
    fs::create_directories(sounds() / "queue.wav" / "inside");
    // Only the leading "!" is compared, because the rest is the system's own error text.
    EXPECT_EQ(save("queue", wav).rfind("!", 0), 0u);
    std::ifstream stored(sounds() / "queue.mp3", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(stored), {}), mp3);
    // The queue.wav listed here is the blocking folder. A leftover temporary file would appear as
    // a third name.
    EXPECT_EQ(files(), (std::vector<std::string>{"queue.mp3", "queue.wav"}));
}

TEST(BuiltinSounds, EveryManifestFileIsAValidWavInTheResources) {
    const auto presets = parse_notice_sound_manifest(stored_notice_sound_manifest());
    ASSERT_TRUE(presets);
    // A set, because new-visitor.wav and mandarin-male.wav each serve two presets: ten entries
    // come down to eight files.
    std::set<std::string> names;
    for (const auto* list : {&presets->message, &presets->new_visitor, &presets->queue}) {
        for (const auto& preset : *list) names.insert(preset.file);
    }
    EXPECT_EQ(names.size(), 8u);
    const fs::path folder = fs::path(VELMORA_SHELL_SOURCE_DIR) / "../resources/sounds";
    for (const auto& name : names) {
        // A file that cannot be opened reads as no bytes, so a missing resource fails the WAV
        // check under its own name.
        std::ifstream in(folder / name, std::ios::binary);
        const Bytes bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(is_valid_wav(bytes)) << name;
    }
}

// An unknown kind falls back to message in automatic mode but is an error for a custom sound. A
// missing kind means message. Only the exact words "auto" and "custom" select those modes; other
// text, even "Auto" or an empty string, is taken as a preset id and not checked at this stage.
TEST(SoundChoice, ModeAndKindTable) {
    const struct {
        std::optional<std::string> kind;
        std::optional<std::string> preset;
        std::string expected;  // mode/kind/id, or the error
    } cases[] = {
        {std::nullopt, std::nullopt, "auto/message/default"},
        {"Queue", "auto", "auto/message/default"},
        {"queue", std::nullopt, "auto/queue/default"},
        {"newVisitor", "auto", "auto/newVisitor/default"},
        {"visitor", "custom", kUnsupportedSoundKind},
        {std::nullopt, "soft-ping", "preset/message/soft-ping"},
        {"queue", "custom", "custom/queue/"},
        {"message", "Auto", "preset/message/Auto"},
        {"message", "", "preset/message/"},
    };
    for (const auto& c : cases) {
        const auto chosen = choose_sound(c.kind, c.preset);
        std::string got;
        if (const auto* error = std::get_if<std::string>(&chosen)) {
            got = *error;
        } else {
            const auto& choice = std::get<SoundChoice>(chosen);
            got = std::string(choice.mode == SoundMode::Automatic ? "auto"
                              : choice.mode == SoundMode::Custom  ? "custom"
                                                                  : "preset") +
                  "/" + std::string(kind_name(choice.kind)) + "/" + choice.preset_id;
        }
        EXPECT_EQ(got, c.expected) << c.kind.value_or("-") << " " << c.preset.value_or("-");
    }
}

// Ids left unchecked by the choice are resolved here. Older ids such as "visitor-standard" still
// map to a file although the manifest does not list them, but only for their own kind; likewise
// queue-chime is unknown to message.
TEST(SoundChoice, BuiltinEntriesLegacyIdsAndUnsafeNames) {
    const auto file = [](NoticeSoundKind kind, std::string id,
                         std::string_view manifest = stored_notice_sound_manifest()) {
        const auto found = builtin_sound({SoundMode::Preset, kind, std::move(id)}, manifest);
        if (const auto* error = std::get_if<std::string>(&found)) return "!" + *error;
        return std::get<BuiltinSound>(found).file;
    };
    const std::string unsupported = std::string("!") + kUnsupportedPreset;
    EXPECT_EQ(file(NoticeSoundKind::NewVisitor, "visitor-standard"), "new-visitor.wav");
    EXPECT_EQ(file(NoticeSoundKind::Queue, "queue-female"), "new-visitor.wav");
    EXPECT_EQ(file(NoticeSoundKind::Queue, "visitor-standard"), unsupported);
    EXPECT_EQ(file(NoticeSoundKind::Message, "queue-chime"), unsupported);
    EXPECT_EQ(file(NoticeSoundKind::Message, "Auto"), unsupported);
    // These manifests parse, and an unreadable one gives a different error, as the last check
    // shows. The refusal therefore comes from the file name: a path, a space, a second dot, a
    // wrong or missing extension.
    for (const char* name : {"A.MP3", "a/b.wav", "..wav.wav", "x.ogg", "wav", "", "sp ace.wav"}) {
        const std::string manifest = std::string(R"({"message":[{"id":"x","file":")") + name +
                                     R"("}],"newVisitor":[],"queue":[]})";
        EXPECT_EQ(file(NoticeSoundKind::Message, "x", manifest), unsupported) << name;
    }
    EXPECT_EQ(file(NoticeSoundKind::Message, "x", "{"), std::string("!") + kManifestUnavailable);
}

class Playback : public ::testing::Test {
  protected:
    // The content need not be audio, since the harness's player decides by file name what plays.
    void put(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "sound";
    }
    fs::path resource(const std::string& name) const {
        return h.temp.path() / "res/resources/sounds" / name;
    }
    fs::path beside(const std::string& name) const {
        return h.temp.path() / "program/resources/sounds" / name;
    }
    std::string play(const json& args) { return h.call("play_notice_sound", args); }

    NoticeHarness h;
};

// The order is custom MP3, custom WAV, the resources folder, then the folder beside the program.
// The missing resources copy is logged with "exists" false but never handed to the player, hence
// three log lines and three play attempts that do not match one to one.
TEST_F(Playback, CandidatesInOrderFirstThatPlaysWins) {
    put(h.temp.path() / "sounds/message.mp3");
    put(h.temp.path() / "sounds/message.wav");
    put(beside("service-desk-dingdong.wav"));
    h.player.playable = {"service-desk-dingdong.wav"};
    EXPECT_EQ(play(json::object()), "null");
    EXPECT_EQ(h.player.played, (std::vector<std::string>{"mp3:message.mp3", "other:message.wav",
                                                         "other:service-desk-dingdong.wav"}));
    const auto lines = h.diagnostics();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["detail"], (json{{"exists", true},
                                        {"kind", nullptr},
                                        {"path", (h.temp.path() / "sounds/message.mp3").string()},
                                        {"preset", nullptr}}));
    EXPECT_EQ(lines[2]["detail"]["path"], resource("service-desk-dingdong.wav").string());
    EXPECT_EQ(lines[2]["detail"]["exists"], false);
}

// No sound file exists in these runs. A custom or preset choice fails without a beep even when the
// beep would work; only automatic mode goes on to the beep and then the fallback process. The two
// missing built-in locations log a line each and a failed beep adds a third, while a missing
// custom file logs nothing.
TEST_F(Playback, AnswersPerModeWhenNothingPlays) {
    const struct {
        json args;
        bool beep_plays;
        // Holds an exit status, where 0 is success, or the text of a failed start, which is passed
        // on as the answer.
        ProcessOutcome fallback;
        std::string answer;
        std::vector<std::string> played;
        size_t failure_lines;
    } cases[] = {
        {{{"kind", "queue"}, {"preset", "custom"}},
         true,
         0,
         std::string("!") + kSelectedSoundFailed,
         {},
         0},
        {{{"kind", "queue"}, {"preset", "queue-chime"}},
         true,
         0,
         std::string("!") + kSelectedSoundFailed,
         {},
         2},
        {{{"kind", "Queue"}}, true, 0, "null", {"beep"}, 2},
        {{{"preset", "auto"}}, false, 0, "null", {"beep", "fallback"}, 3},
        {{{"preset", "auto"}},
         false,
         1,
         std::string("!") + kSystemSoundFailed,
         {"beep", "fallback"},
         3},
        {{{"preset", "auto"}},
         false,
         std::string("No such file or directory (os error 2)"),
         "!No such file or directory (os error 2)",
         {"beep", "fallback"},
         3},
        {{{"kind", 3}},
         true,
         0,
         "!invalid args `kind` for command `play_notice_sound`: invalid type: integer `3`, "
         "expected a string",
         {},
         0},
    };
    for (const auto& c : cases) {
        // A new harness per case keeps recordings and diagnostics from adding up.
        NoticeHarness fresh;
        fresh.player.beep_plays = c.beep_plays;
        fresh.player.fallback = c.fallback;
        EXPECT_EQ(fresh.call("play_notice_sound", c.args), c.answer) << c.args;
        EXPECT_EQ(fresh.player.played, c.played) << c.args;
        EXPECT_EQ(fresh.diagnostics().size(), c.failure_lines) << c.args;
        // A beep that played comes with one pause, the fallback process with none.
        if (c.answer == "null") {
            EXPECT_EQ(fresh.player.pauses.size(), c.beep_plays ? 1u : 0u);
        }
    }
}

TEST(Speech, TrimsSpeaksAndReportsTheExitStatus) {
    NoticeHarness h;
    // The ideographic space E3 80 80 counts as blank too. Blank text succeeds without reaching the
    // speaker.
    EXPECT_EQ(h.call("speak_notice", {{"text", " \t\n\xE3\x80\x80"}}), "null");
    EXPECT_TRUE(h.speaker.spoken.empty());
    // Only the outer whitespace goes; quotes, backticks and $( ) arrive unchanged as text to
    // speak.
    EXPECT_EQ(h.call("speak_notice", {{"text", "  有新的访客 \"$(rm -rf /)\"; `x`\n "}}), "null");
    EXPECT_EQ(h.speaker.spoken, std::vector<std::string>{"有新的访客 \"$(rm -rf /)\"; `x`"});
    h.speaker.outcome = 1;
    EXPECT_EQ(h.call("speak_notice", {{"text", "x"}}),
              "!Windows speech exited with status exit code: 1");
    h.speaker.outcome = std::string("No such file or directory (os error 2)");
    EXPECT_EQ(h.call("speak_notice", {{"text", "x"}}), "!No such file or directory (os error 2)");
    // As an int this value is negative, and such a status is shown in hexadecimal, whereas 1 above
    // is shown in decimal.
    EXPECT_EQ(exit_status_text(static_cast<int>(0x80070002U)), "exit code: 0x80070002");
    EXPECT_EQ(h.call("speak_notice", json::object()).rfind("!invalid args `text`", 0), 0u);
}

}  // namespace
}  // namespace velmora::notify
