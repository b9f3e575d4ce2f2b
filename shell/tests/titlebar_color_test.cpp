/*
 * Follows a hex colour from its text to the window: parsing, the script for the page and the steps
 * of set_titlebar_color. The background is set first; a frameless window then gets the custom
 * script, while a framed one gets native caption attributes and the plain script. If the native
 * way fails, the frame is switched off, the custom script runs and one diagnostic line is written.
 * Two fakes record the calls and fail at whichever step a test has given an error.
 */
#include "core/titlebar_color.h"

#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "fakes.h"

namespace velmora::core {
namespace {

using nlohmann::json;

// Both scripts are spelled out in full, so a change of a single character shows up. The custom one
// sets the title bar mark on the document and the plain one deletes it; in both the event comes
// last, so its listeners find the new state.
const std::string kCustomScript =
    "document.documentElement.style.setProperty('--agent-titlebar-bg', "
    "'#E6F0FF');document.documentElement.dataset.windowsTitlebar = "
    "'custom';window.dispatchEvent(new Event('Velmora:windows-titlebar-mode'));";
const std::string kPlainScript =
    "document.documentElement.style.setProperty('--agent-titlebar-bg', '#E6F0FF');delete "
    "document.documentElement.dataset.windowsTitlebar;window.dispatchEvent(new "
    "Event('Velmora:windows-titlebar-mode'));";

// "ｅ6f0ff": six characters, the first a full-width letter.
constexpr const char* kFullWidthE = "\uff456f0ff";

// A window that records what is asked of it; a decorations switch is remembered.
class FakeTitlebarWindow : public TitlebarWindow {
  public:
    // The call and colour are recorded even when an error is returned, so tests can see that the
    // step was tried.
    nimbrel::MaybeError set_background_color(TitlebarColor color) override {
        calls.push_back("background");
        background = color;
        return background_error;
    }
    // Holds either the answer or an error text. The question is not recorded in calls, which is
    // why the expected call lists do not mention it.
    Decorated is_decorated() override {
        if (decorated_error) return *decorated_error;
        return decorated;
    }
    // A refused switch leaves decorated as it was. A successful one is kept, so a second colour
    // change on the same window meets a frameless one.
    nimbrel::MaybeError set_decorations(bool on) override {
        calls.push_back(on ? "decorations on" : "decorations off");
        if (decorations_error) return decorations_error;
        decorated = on;
        return std::nullopt;
    }
    nimbrel::MaybeError eval_script(const std::string& script) override {
        calls.push_back("script");
        scripts.push_back(script);
        return eval_error;
    }

    bool decorated = false;
    std::optional<TitlebarColor> background;
    std::vector<std::string> calls;
    std::vector<std::string> scripts;
    nimbrel::MaybeError background_error;
    std::optional<std::string> decorated_error;
    nimbrel::MaybeError decorations_error;
    nimbrel::MaybeError eval_error;
};

// By default this stands for a system where the native caption colour works: a recent build, a
// successful attach and 0 from both attributes.
class FakeCaption : public CaptionColorizer {
  public:
    std::optional<uint32_t> windows_build() override { return build; }
    nimbrel::MaybeError attach(TitlebarWindow& /*window*/) override {
        ++attached;
        return attach_error;
    }
    // Recorded before the result is chosen, so a refused attribute counts as an attempt too.
    int32_t set_attribute(uint32_t attribute, uint32_t value) override {
        attributes.emplace_back(attribute, value);
        return attribute == kCaptionColor ? caption_result : text_result;
    }

    // An empty value means that the version could not be read.
    std::optional<uint32_t> build = 22631;
    nimbrel::MaybeError attach_error;
    int32_t caption_result = 0;
    int32_t text_result = 0;
    int attached = 0;
    std::vector<std::pair<uint32_t, uint32_t>> attributes;
};

class TitlebarColorTest : public ::testing::Test {
  protected:
    std::vector<json> diagnostics() const {
        std::vector<json> parsed;
        for (const auto& line : testing::read_lines(temp_.path() / kDiagnosticsFile)) {
            parsed.push_back(json::parse(line));
        }
        return parsed;
    }

    nimbrel::MaybeError call(std::string_view hex) {
        return set_titlebar_color(app_, window_, caption_, hex);
    }

    // app_ takes the path of temp_, so temp_ has to be declared before it.
    testing::TempDir temp_;
    testing::FakeApp app_{temp_.path()};
    FakeTitlebarWindow window_;
    FakeCaption caption_;
};

// Surrounding white space, including the ideographic and the no-break space, and any of the tested
// numbers of leading hashes are dropped. The script writes upper-case digits, so one expected text
// covers all spellings.
TEST(TitlebarHex, AcceptedFormsGiveTheSameColour) {
    for (const char* hex : {"#e6f0ff", " ##e6f0ff ", "e6f0ff", "##E6F0FF", "\t#E6f0Ff\n",
                            "\u3000#e6f0ff\u00a0", "###e6f0ff"}) {
        const auto color = parse_titlebar_hex(hex);
        ASSERT_TRUE(color) << hex;
        EXPECT_EQ(titlebar_script(*color, true), kCustomScript) << hex;
    }
}

// "0xe6f0" and "+e6f0f" have six characters and would pass a number parser that accepts prefixes
// and signs. The full-width forms have six characters as well, but more than six bytes. A hash
// after the digits is not stripped.
TEST(TitlebarHex, MalformedTextsAreRefused) {
    for (const char* hex :
         {"e6f", "e6f0f", "e6f0ffaa", "e6f0fg", kFullWidthE, "\uff16\uff16\uff16\uff16\uff16\uff16",
          "", "#", "  ", "e6 f0ff", "#e6f0ff#", "0xe6f0", "+e6f0f"}) {
        EXPECT_FALSE(parse_titlebar_hex(hex)) << hex;
    }
}

// 0xE6 stays in the lowest byte, 0xF0 moves up by 8 bits and 0xFF by 16, which gives 0x00FFF0E6.
// The second check shows that small parts keep their leading zero: 0x0A becomes "0A", not "A".
TEST(TitlebarHex, ColorrefPutsRedInTheLowestByte) {
    EXPECT_EQ(colorref({0xE6, 0xF0, 0xFF}), 0x00FFF0E6u);
    EXPECT_NE(titlebar_script({0x00, 0x0A, 0x01}, false).find("'#000A01'"), std::string::npos);
}

TEST(TitlebarHex, ScriptsInBothModes) {
    EXPECT_EQ(titlebar_script({0xE6, 0xF0, 0xFF}, true), kCustomScript);
    EXPECT_EQ(titlebar_script({0xE6, 0xF0, 0xFF}, false), kPlainScript);
}

// The text is checked before the window is touched, so a bad colour leaves neither a call nor a
// diagnostic.
TEST_F(TitlebarColorTest, MalformedColourChangesNothing) {
    for (const char* hex : {"e6f", kFullWidthE, ""}) {
        EXPECT_EQ(call(hex), std::optional<std::string>(kTitlebarColorInvalid)) << hex;
    }
    EXPECT_TRUE(window_.calls.empty());
    EXPECT_TRUE(diagnostics().empty());
}

TEST_F(TitlebarColorTest, FramelessWindowTakesTheCustomPathOnly) {
    EXPECT_EQ(call(" ##e6f0ff "), std::nullopt);
    EXPECT_EQ(window_.background, (TitlebarColor{0xE6, 0xF0, 0xFF}));
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"background", "script"}));
    EXPECT_EQ(window_.scripts, std::vector<std::string>{kCustomScript});
    EXPECT_EQ(caption_.attached, 0);
    EXPECT_TRUE(diagnostics().empty());
}

// Neither script nor fallback follows, because the background is the first step and its error is
// returned at once.
TEST_F(TitlebarColorTest, BackgroundFailureEndsTheCall) {
    window_.background_error = "background refused";
    EXPECT_EQ(call("#e6f0ff"), std::optional<std::string>("background refused"));
    EXPECT_EQ(window_.calls, std::vector<std::string>{"background"});
}

// The caption colour goes first, in COLORREF byte order, then the text colour with 0, which is
// black. The frame has to stay on.
TEST_F(TitlebarColorTest, FramedWindowOnNewBuildGetsThePlainScript) {
    window_.decorated = true;
    EXPECT_EQ(call("#e6f0ff"), std::nullopt);
    EXPECT_EQ(caption_.attributes,
              (std::vector<std::pair<uint32_t, uint32_t>>{{35, 0x00FFF0E6u}, {36, 0}}));
    EXPECT_EQ(window_.scripts, std::vector<std::string>{kPlainScript});
    EXPECT_TRUE(window_.decorated);
    EXPECT_TRUE(diagnostics().empty());
}

// The build is checked before attaching, so attached stays 0. The first call removes the frame;
// the second then finds a frameless window, so it neither switches decorations again nor writes
// another line.
TEST_F(TitlebarColorTest, OldBuildFallsBackOnceThenTakesTheShortPath) {
    window_.decorated = true;
    caption_.build = 19045;
    EXPECT_EQ(call("#e6f0ff"), std::nullopt);
    EXPECT_FALSE(window_.decorated);
    EXPECT_EQ(caption_.attached, 0);
    EXPECT_EQ(window_.scripts, std::vector<std::string>{kCustomScript});
    EXPECT_EQ(call("#E6F0FF"), std::nullopt);
    const auto written = diagnostics();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["event"], kTitlebarFallbackEvent);
    EXPECT_EQ(written[0]["detail"],
              json({{"build", 19045},
                    {"error", "Windows build 19045 does not support DWMWA_CAPTION_COLOR"},
                    {"hex", "#e6f0ff"}}));
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"background", "decorations off", "script",
                                                       "background", "script"}));
}

// The attempts run as attach, caption, text, and the first failure gives the reason, hence 0, 1 or
// 2 attribute calls. An unreadable version is no reason by itself: the caption is still tried, and
// its -1 is what gets reported. The fallback succeeds, so each call answers without an error.
TEST_F(TitlebarColorTest, FallbackReasonsInTheirOrder) {
    struct Case {
        const char* name;
        std::optional<uint32_t> build;
        nimbrel::MaybeError attach_error;
        int32_t caption_result;
        int32_t text_result;
        std::string reason;
        size_t attribute_calls;
    };
    const std::vector<Case> cases = {
        {"no native handle", 22000, "not a Win32 window", 0, 0, "not a Win32 window", 0},
        {"caption refused", 22000, std::nullopt, -2147024809, 0,
         "DwmSetWindowAttribute caption failed: -2147024809", 1},
        {"text refused", 22621, std::nullopt, 0, -2147467259,
         "DwmSetWindowAttribute text failed: -2147467259", 2},
        {"version unreadable", std::nullopt, std::nullopt, -1, 0,
         "DwmSetWindowAttribute caption failed: -1", 1},
    };
    for (const auto& c : cases) {
        // A fresh folder and fresh fakes for each case, so that one diagnostic line and the
        // attribute count belong to that case alone.
        testing::TempDir temp;
        testing::FakeApp app(temp.path());
        FakeTitlebarWindow window;
        window.decorated = true;
        FakeCaption caption;
        caption.build = c.build;
        caption.attach_error = c.attach_error;
        caption.caption_result = c.caption_result;
        caption.text_result = c.text_result;
        EXPECT_EQ(set_titlebar_color(app, window, caption, "e6f0ff"), std::nullopt) << c.name;
        EXPECT_EQ(caption.attributes.size(), c.attribute_calls) << c.name;
        EXPECT_EQ(window.scripts, std::vector<std::string>{kCustomScript}) << c.name;
        const auto lines = testing::read_lines(temp.path() / kDiagnosticsFile);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        const auto detail = json::parse(lines[0])["detail"];
        EXPECT_EQ(detail["error"], c.reason) << c.name;
        // A default json is null, the form in which an unreadable build is logged.
        EXPECT_EQ(detail["build"], c.build ? json(*c.build) : json()) << c.name;
    }
}

// The fake's decorated is false here, so the plain script can come only from treating the error as
// a framed window.
TEST_F(TitlebarColorTest, UnansweredDecorationQuestionCountsAsDecorated) {
    window_.decorated_error = "no answer";
    EXPECT_EQ(call("e6f0ff"), std::nullopt);
    EXPECT_EQ(caption_.attributes.size(), 2u);
    EXPECT_EQ(window_.scripts, std::vector<std::string>{kPlainScript});
}

// The diagnostic is written after the custom script has succeeded, so an error in either step
// before it leaves the file empty.
TEST_F(TitlebarColorTest, FailuresOnTheFallbackPathWriteNoDiagnostic) {
    window_.decorated = true;
    caption_.build = 19045;
    window_.decorations_error = "frame stays";
    EXPECT_EQ(call("e6f0ff"), std::optional<std::string>("frame stays"));
    EXPECT_TRUE(window_.scripts.empty());

    // The refused switch left the window decorated, so the second call enters the fallback again
    // and now fails one step later, at the script.
    window_.decorations_error.reset();
    window_.eval_error = "no web view";
    EXPECT_EQ(call("e6f0ff"), std::optional<std::string>("no web view"));
    EXPECT_TRUE(diagnostics().empty());
}

// Checked on both ways to a script: first without a frame, then with a frame and working caption
// attributes.
TEST_F(TitlebarColorTest, EvaluationFailureIsTheAnswer) {
    window_.eval_error = "no web view";
    EXPECT_EQ(call("e6f0ff"), std::optional<std::string>("no web view"));
    window_.decorated = true;
    EXPECT_EQ(call("e6f0ff"), std::optional<std::string>("no web view"));
}

}  // namespace
}  // namespace velmora::core
