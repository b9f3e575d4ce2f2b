// The argument readers: one table per kind over the same values, and the two payload forms of
// "log_diagnostic".
#include "nimbrel/base/command_args.h"

#include <gtest/gtest.h>

#include "core/diagnostic_payload.h"

namespace nimbrel {
namespace {

using nlohmann::json;
using velmora::core::DiagnosticPayload;

// The rejection text of reading `key` of {"key": <value>} (or of {} when the value is absent),
// or "" when the read succeeded.
template <typename T>
std::string rejection(const std::optional<std::string>& value_text, T* out = nullptr) {
    // An absent value gives {}, while the text "null" gives {"key": null}; the two must stay
    // apart, as a required kind rejects them with different texts.
    const json args = value_text ? json{{"key", json::parse(*value_text)}} : json::object();
    try {
        T value = read_arg<T>({"cmd", args}, "key");
        // Written only on success, so after a rejection the caller's variable keeps its old value.
        if (out != nullptr) *out = value;
        return "";
    } catch (const ArgumentRejected& rejected) {
        return rejected.what();
    }
}

// Must stay above the constants below: kMissing is built from it and kKindCases from kMissing, and
// initialisation within one source file runs from top to bottom.
const std::string kPrefix = "invalid args `key` for command `cmd`: ";
const std::string kMissing = kPrefix + "command cmd missing required key key";

// One JSON value and the rejection each required kind gives for it. The texts leave out kPrefix,
// which prefixed() adds, except for kMissing, which is complete already.
struct KindCase {
    std::optional<std::string> value;  // JSON text; nothing: the key is absent
    std::string text;                  // kind: text
    // 18446744073709551615 is the largest accepted value; one more no longer fits an integer, is
    // parsed as floating point and so is rejected by type rather than by value.
    std::string u64;                   // kind: unsigned 64-bit
    std::string flag;                  // kind: flag
    // The elements are judged as well as the list: [1,256] is a sequence, but 256 fails as u8, and
    // [1.0] fails because a floating point number is not taken as an integer.
    std::string bytes;                 // kind: byte list
};

// "" means accepted. Optional kinds accept absent and null; every other row is the same for
// the optional and the required kind.
const KindCase kKindCases[] = {
    {std::nullopt, kMissing, kMissing, kMissing, kMissing},
    {"null", "invalid type: null, expected a string", "invalid type: null, expected u64",
     "invalid type: null, expected a boolean", "invalid type: null, expected a sequence"},
    {"\"x\"", "", "invalid type: string \"x\", expected u64",
     "invalid type: string \"x\", expected a boolean",
     "invalid type: string \"x\", expected a sequence"},
    {"-1", "invalid type: integer `-1`, expected a string",
     "invalid value: integer `-1`, expected u64", "invalid type: integer `-1`, expected a boolean",
     "invalid type: integer `-1`, expected a sequence"},
    {"1.5", "invalid type: floating point `1.5`, expected a string",
     "invalid type: floating point `1.5`, expected u64",
     "invalid type: floating point `1.5`, expected a boolean",
     "invalid type: floating point `1.5`, expected a sequence"},
    {"0", "invalid type: integer `0`, expected a string", "",
     "invalid type: integer `0`, expected a boolean",
     "invalid type: integer `0`, expected a sequence"},
    {"18446744073709551615", "invalid type: integer `18446744073709551615`, expected a string", "",
     "invalid type: integer `18446744073709551615`, expected a boolean",
     "invalid type: integer `18446744073709551615`, expected a sequence"},
    {"18446744073709551616",
     "invalid type: floating point `1.8446744073709552e+19`, expected a string",
     "invalid type: floating point `1.8446744073709552e+19`, expected u64",
     "invalid type: floating point `1.8446744073709552e+19`, expected a boolean",
     "invalid type: floating point `1.8446744073709552e+19`, expected a sequence"},
    {"true", "invalid type: boolean `true`, expected a string",
     "invalid type: boolean `true`, expected u64", "",
     "invalid type: boolean `true`, expected a sequence"},
    {"[0,255]", "invalid type: sequence, expected a string", "invalid type: sequence, expected u64",
     "invalid type: sequence, expected a boolean", ""},
    {"[1,256]", "invalid type: sequence, expected a string", "invalid type: sequence, expected u64",
     "invalid type: sequence, expected a boolean", "invalid value: integer `256`, expected u8"},
    {"[-1]", "invalid type: sequence, expected a string", "invalid type: sequence, expected u64",
     "invalid type: sequence, expected a boolean", "invalid value: integer `-1`, expected u8"},
    {"[1.0]", "invalid type: sequence, expected a string", "invalid type: sequence, expected u64",
     "invalid type: sequence, expected a boolean",
     "invalid type: floating point `1.0`, expected u8"},
    {"{}", "invalid type: map, expected a string", "invalid type: map, expected u64",
     "invalid type: map, expected a boolean", "invalid type: map, expected a sequence"},
};

// Turns a table text into the full rejection: "" (accepted) and kMissing pass unchanged, while
// "invalid type: null, expected u64" gets kPrefix in front.
std::string prefixed(const std::string& reason) {
    if (reason.empty() || reason == kMissing) return reason;
    return kPrefix + reason;
}

// Reads one row twice, as T and as std::optional<T>. Only absent and null part the two: the
// required kind rejects both and the optional one accepts both. For [1,256] as a byte list both
// give the same rejection.
template <typename T>
void expect_kind(const KindCase& c, const std::string& expected) {
    const std::string label = c.value.value_or("<absent>");
    EXPECT_EQ(rejection<T>(c.value), prefixed(expected)) << label;
    const bool none = !c.value || *c.value == "null";
    EXPECT_EQ(rejection<std::optional<T>>(c.value), none ? "" : prefixed(expected)) << label;
}

// Each row makes eight reads: four kinds, each required and optional. The row's JSON text is the
// failure label, so a broken rule can be traced to its value.
TEST(ArgumentKinds, EveryKindReadsTheSameValuesByOneRule) {
    for (const auto& c : kKindCases) {
        expect_kind<std::string>(c, c.text);
        expect_kind<uint64_t>(c, c.u64);
        expect_kind<bool>(c, c.flag);
        expect_kind<ByteList>(c, c.bytes);
    }
}

// The table above checks only acceptance; here the values themselves are compared, including both
// ends of the byte range and the largest u64.
TEST(ArgumentKinds, AcceptedValuesArriveWhole) {
    uint64_t max = 0;
    ASSERT_EQ(rejection<uint64_t>("18446744073709551615", &max), "");
    EXPECT_EQ(max, UINT64_MAX);
    ByteList bytes;
    ASSERT_EQ(rejection<ByteList>("[0,7,255]", &bytes), "");
    EXPECT_EQ(bytes, (ByteList{0, 7, 255}));
    // Starts filled, so the empty result below can only come from the read and not from the
    // initial state.
    std::optional<std::string> none = "unset";
    ASSERT_EQ(rejection<std::optional<std::string>>("null", &none), "");
    EXPECT_FALSE(none.has_value());
    // A C++-built integer is signed; it reads like the page's.
    EXPECT_EQ(read_arg<uint64_t>({"cmd", json{{"key", 0}}}, "key"), 0u);
}

// With an array, a string, a number or null as the arguments, the key counts as absent: the
// optional read gives nothing and the required one the missing-key text. The string "key" shows
// that equal text is not taken for the key.
TEST(ArgumentKinds, ArgumentsThatAreNoObjectHaveNoKeys) {
    for (const char* text : {"[1,2]", "\"key\"", "5", "null"}) {
        const json args = json::parse(text);
        EXPECT_FALSE(read_arg<std::optional<std::string>>({"cmd", args}, "key")) << text;
        EXPECT_THROW(
            {
                try {
                    read_arg<std::string>({"cmd", args}, "key");
                } catch (const ArgumentRejected& rejected) {
                    EXPECT_EQ(rejected.what(), kMissing);
                    // Thrown on so that EXPECT_THROW sees it; if it were swallowed here, the outer
                    // check would fail although the text was right.
                    throw;
                }
            },
            ArgumentRejected);
    }
}

// The third member marks a bytes payload. Even an optional read is rejected then, although the
// same empty object without the mark would simply give no value.
TEST(ArgumentKinds, ABytesPayloadHasNoValueForAnyKey) {
    const json none = json::object();
    for (const bool optional : {false, true}) {
        try {
            if (optional) {
                read_arg<std::optional<std::string>>({"save_notice_sound", none, true}, "kind");
            } else {
                read_arg<ByteList>({"save_notice_sound", none, true}, "kind");
            }
            // Reached only when the read above returned instead of throwing.
            ADD_FAILURE() << "a bytes payload was read";
        } catch (const ArgumentRejected& rejected) {
            EXPECT_STREQ(rejected.what(),
                         "invalid args `kind` for command `save_notice_sound`: command "
                         "save_notice_sound expected a value for key kind but the IPC call used "
                         "a bytes payload");
        }
    }
}

// Spells the whole text out with a real command name, independent of kPrefix and kMissing.
TEST(ArgumentKinds, TheExampleOfAMissingTitle) {
    try {
        read_arg<std::string>({"notify", json::object()}, "title");
        ADD_FAILURE();
    } catch (const ArgumentRejected& rejected) {
        EXPECT_STREQ(rejected.what(),
                     "invalid args `title` for command `notify`: command notify missing required "
                     "key title");
    }
}

// event and detail are compared only for accepted payloads; in rejected rows they are fillers.
struct PayloadCase {
    const char* payload;
    std::string reason;  // "" when accepted
    std::string event;
    std::optional<json> detail;
};

class DiagnosticPayloadForms : public ::testing::TestWithParam<PayloadCase> {};

// The checks after read_arg run only when nothing was thrown, so a payload accepted against
// expectation fails on the reason, and a rejected one must match the full text.
TEST_P(DiagnosticPayloadForms, ReadsBothFormsAndNamesEachFault) {
    const auto& c = GetParam();
    const json args = {{"payload", json::parse(c.payload)}};
    try {
        const auto payload = read_arg<DiagnosticPayload>({"log_diagnostic", args}, "payload");
        EXPECT_EQ(c.reason, "") << c.payload;
        EXPECT_EQ(payload.event, c.event);
        EXPECT_EQ(payload.detail, c.detail) << c.payload;
    } catch (const ArgumentRejected& rejected) {
        EXPECT_EQ(rejected.what(),
                  "invalid args `payload` for command `log_diagnostic`: " + c.reason)
            << c.payload;
    }
}

// The object form needs only "event", ignores unknown fields such as "level" and reads a null
// detail as none. The array form needs exactly two elements, so ["a"] is rejected where
// {"event":"a"} would do, and three are too many.
INSTANTIATE_TEST_SUITE_P(
    Payloads, DiagnosticPayloadForms,
    ::testing::Values(
        PayloadCase{R"({"event":"a.b"})", "", "a.b", std::nullopt},
        PayloadCase{R"({"event":"a.b","detail":null})", "", "a.b", std::nullopt},
        PayloadCase{R"({"event":"","detail":5,"level":"x"})", "", "", json(5)},
        PayloadCase{R"(["a.b",null])", "", "a.b", std::nullopt},
        PayloadCase{R"(["a.b",{"k":[]}])", "", "a.b", json::parse(R"({"k":[]})")},
        PayloadCase{R"({"detail":{}})", "missing field `event`", "", std::nullopt},
        PayloadCase{R"({"event":7})", "invalid type: integer `7`, expected a string", "",
                    std::nullopt},
        PayloadCase{R"([7,null])", "invalid type: integer `7`, expected a string", "",
                    std::nullopt},
        PayloadCase{"[]", "invalid length 0, expected struct DiagnosticPayload with 2 elements", "",
                    std::nullopt},
        PayloadCase{R"(["a"])",
                    "invalid length 1, expected struct DiagnosticPayload with 2 elements", "",
                    std::nullopt},
        PayloadCase{R"(["a",1,2])", "invalid length 3, expected fewer elements in array", "",
                    std::nullopt},
        PayloadCase{R"("a.b")", "invalid type: string \"a.b\", expected struct DiagnosticPayload",
                    "", std::nullopt},
        PayloadCase{"null", "invalid type: null, expected struct DiagnosticPayload", "",
                    std::nullopt},
        PayloadCase{"true", "invalid type: boolean `true`, expected struct DiagnosticPayload", "",
                    std::nullopt}));

}  // namespace
}  // namespace nimbrel
