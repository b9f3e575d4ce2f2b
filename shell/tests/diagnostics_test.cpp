/*
 * Checks the text of a diagnostic line and the log file it is appended to. The table cases and the
 * surrogate test pass diagnostic_line a fixed timestamp, so they can compare the whole line byte
 * for byte. The WriteDiagnostic tests go through a FakeApp whose data folder lies in a TempDir and
 * read the log back with read_lines. They pass no timestamp, so they parse each line and compare
 * fields instead of bytes.
 */
#include "core/diagnostics.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <thread>

#include "fakes.h"
#include "nimbrel/base/json_text.h"

namespace velmora::core {
namespace {

using nlohmann::json;

struct LineCase {
    const char* name;
    std::string event;
    // An absent detail and a JSON null are separate inputs, yet both must be written as {}. Other
    // values keep their own form, even an empty array.
    std::optional<json> detail;
    std::string expected;
};

class DiagnosticLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(DiagnosticLine, IsByteExact) {
    const auto& c = GetParam();
    EXPECT_EQ(diagnostic_line(c.event, c.detail, 1700000000123), c.expected);
}

// Keys must come out sorted inside arrays too: {"z":1,"y":2} within "c" is expected as
// {"y":2,"z":1}. The lambda turns `name` into the test's name, so a name has to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, DiagnosticLine,
    ::testing::Values(
        LineCase{"absent_detail", "nimbrel.single_instance", std::nullopt,
                 R"({"detail":{},"event":"nimbrel.single_instance","ts":1700000000123})"
                 "\n"},
        LineCase{"null_detail", "a.b", json(nullptr),
                 R"({"detail":{},"event":"a.b","ts":1700000000123})"
                 "\n"},
        LineCase{
            "keys_sorted_at_every_level", "x.y",
            json::parse(R"({"b":1,"a":{"d":true,"c":[{"z":1,"y":2}]}})"),
            R"({"detail":{"a":{"c":[{"y":2,"z":1}],"d":true},"b":1},"event":"x.y","ts":1700000000123})"
            "\n"},
        LineCase{"raw_utf8_and_escapes", "托盘.事件", json{{"text", "离线 \"q\" \\ \x01"}},
                 "{\"detail\":{\"text\":\"离线 \\\"q\\\" \\\\ \\u0001\"},\"event\":\"托盘.事件\","
                 "\"ts\":1700000000123}\n"},
        LineCase{"string_detail_stays", "k", json("text"),
                 R"({"detail":"text","event":"k","ts":1700000000123})"
                 "\n"},
        LineCase{"number_detail_stays", "k", json(5),
                 R"({"detail":5,"event":"k","ts":1700000000123})"
                 "\n"},
        LineCase{"fraction_shortest_form", "k", json(0.1),
                 R"({"detail":0.1,"event":"k","ts":1700000000123})"
                 "\n"},
        LineCase{"empty_array_stays", "k", json::array(),
                 R"({"detail":[],"event":"k","ts":1700000000123})"
                 "\n"},
        LineCase{"empty_event", "", std::nullopt,
                 R"({"detail":{},"event":"","ts":1700000000123})"
                 "\n"},
        LineCase{"invalid_utf8_replaced", "bad\xff", json{{"v", "a\xc3"}},
                 "{\"detail\":{\"v\":\"a\xEF\xBF\xBD\"},\"event\":\"bad\xEF\xBF\xBD\","
                 "\"ts\":1700000000123}\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DiagnosticLine, LoneSurrogateFromThePageIsReplaced) {
    // "v" holds a high surrogate with no partner, "w" a low one, and "ok" a proper pair. Only the
    // pair is a real character, so it becomes four UTF-8 bytes, while each lone half becomes
    // U+FFFD (EF BF BD).
    const auto detail =
        nimbrel::parse_json_text(R"({"v":"a\ud800b","w":"\udc00","ok":"\ud83d\ude00"})");
    ASSERT_TRUE(detail.has_value());
    // The expected literal is split before the letter b because a hex escape takes every hex digit
    // after it, so \xBD followed by b would be read as one escape.
    EXPECT_EQ(diagnostic_line("k", detail, 1),
              "{\"detail\":{\"ok\":\"\xF0\x9F\x98\x80\",\"v\":\"a\xEF\xBF\xBD"
              "b\",\"w\":\"\xEF\xBF\xBD\"},\"event\":\"k\",\"ts\":1}\n");
}

TEST(Timestamp, IsMillisecondsSince1970AndZeroBefore) {
    using namespace std::chrono;
    EXPECT_EQ(timestamp_ms(system_clock::time_point(milliseconds(1234567))), 1234567u);
    // Five milliseconds before the epoch must give 0, not a negative or wrapped number.
    EXPECT_EQ(timestamp_ms(system_clock::time_point(milliseconds(-5))), 0u);
}

TEST(WriteDiagnostic, AppendsToTheLogInAPrivateFolder) {
    testing::TempDir temp;
    // Neither of the two folders exists yet, so the first write has to create the parent as well.
    const auto dir = temp.path() / "data" / "com.Velmora.sefaro.agent";
    testing::FakeApp app(dir);
    write_diagnostic(app, "first");
    write_diagnostic(app, "second", json{{"n", 2}});
    const auto lines = testing::read_lines(dir / kDiagnosticsFile);
    // Stops the test here on a wrong count, since lines[0] and lines[1] are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0]).at("event"), "first");
    EXPECT_EQ(json::parse(lines[1]).at("detail"), json({{"n", 2}}));
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    // The mask drops the file type bits; 0700 means that only the owner can list, enter or change
    // the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(WriteDiagnostic, LosesTheLineSilentlyWhenTheFolderCannotBeMade) {
    testing::TempDir temp;
    // A regular file where a parent folder is needed makes creation fail for root too, which
    // removed permissions would not.
    const auto blocker = temp.path() / "file";
    std::ofstream(blocker) << "not a folder";
    testing::FakeApp app(blocker / "app");
    EXPECT_NO_THROW(write_diagnostic(app, "lost"));
    EXPECT_FALSE(std::filesystem::exists(blocker / "app"));

    // The second way to have no log: the application reports no data folder at all.
    testing::FakeApp no_folder(std::nullopt);
    EXPECT_NO_THROW(write_diagnostic(no_folder, "lost"));
}

TEST(WriteDiagnostic, ConcurrentWritersNeverInterleaveLines) {
    testing::TempDir temp;
    testing::FakeApp app(temp.path() / "app");
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    const std::string padding(3000, 'x');  // long lines make a torn write visible
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is copied because the loop changes it while the threads run. The rest is captured by
        // reference and outlives the threads, which are joined below.
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                write_diagnostic(app, "concurrent", json{{"t", t}, {"i", i}, {"pad", padding}});
            }
        });
    }
    // The log is complete only after all writers have ended, so the join comes before the read.
    for (auto& writer : writers) writer.join();
    const auto lines = testing::read_lines(temp.path() / "app" / kDiagnosticsFile);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::set<std::pair<int, int>> seen;
    for (const auto& line : lines) {
        // A line torn by another writer would not parse, and the exception would fail the test.
        const auto value = json::parse(line);
        seen.emplace(value["detail"]["t"].get<int>(), value["detail"]["i"].get<int>());
    }
    // Only 8 * 200 = 1600 pairs of t and i are possible, so 1600 lines with 1600 different pairs
    // mean that none was lost or written twice.
    EXPECT_EQ(seen.size(), lines.size());
}

}  // namespace
}  // namespace velmora::core
