/*
 * Checks message toasts from the rules for tag, escaping and expiry up to what a click on a toast
 * does. The rules are pure functions tested with fixed values. The commands run through a harness
 * with a settable clock value, a toaster that keeps each request, and a log of events compared as
 * whole lines. A click runs the callback stored in the shown request, which checks the scope,
 * records a pending open, restores the window and emits an event to the page. The scope must be
 * set before a click can be accepted.
 */
#include <gtest/gtest.h>

#include "notify/toast_rules.h"
#include "notify/toasts.h"
#include "notify_harness.h"

namespace velmora::notify {
namespace {

using nlohmann::json;
using testing::NoticeHarness;

TEST(ToastRules, TagIsFnv1aOfTheUtf8BytesIn16LowerCaseDigits) {
    // The published FNV-1a 64 vectors, and a multi-byte id hashed by its UTF-8 bytes.
    EXPECT_EQ(conversation_toast_tag(""), "cbf29ce484222325");
    EXPECT_EQ(conversation_toast_tag("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(conversation_toast_tag("foobar"), "85944171f73967e8");
    // The longer id begins with the shorter one, so this fails if hashing stops after the first
    // character.
    EXPECT_NE(conversation_toast_tag("会话"), conversation_toast_tag("会"));
    // A hash with leading zero nibbles keeps them.
    std::string zeros;
    // About one hash in 256 starts with two zero digits, so the search normally ends early. If
    // none turned up, the string would stay empty and the size check would fail.
    for (int n = 0; n < 200000 && zeros.empty(); ++n) {
        const std::string tag = conversation_toast_tag("c" + std::to_string(n));
        if (tag.rfind("00", 0) == 0) zeros = tag;
    }
    EXPECT_EQ(zeros.size(), 16u);
}

// Input counts as plain text, so an existing "&amp;" has its ampersand escaped again. Escapes just
// produced must not be: "<" becomes "&lt;", not "&amp;lt;". Control characters pass through.
TEST(ToastRules, EscapesTheFiveXmlCharactersOnce) {
    EXPECT_EQ(escape_toast_xml("a<b & 'c' \"d\">"), "a&lt;b &amp; &apos;c&apos; &quot;d&quot;&gt;");
    EXPECT_EQ(escape_toast_xml("&amp;"), "&amp;amp;");
    EXPECT_EQ(escape_toast_xml("\x01 会话"), "\x01 会话");
}

// Only a server that reads markup in bodies gets the body escaped; the toast itself keeps the text.
TEST(ToastRules, TheBodyIsEscapedOnlyForAServerThatReadsMarkup) {
    EXPECT_EQ(toast_body_for_server("<b>你好</b> & 再见", true),
              "&lt;b&gt;你好&lt;/b&gt; &amp; 再见");
    EXPECT_EQ(toast_body_for_server("<b>你好</b> & 再见", false), "<b>你好</b> & 再见");
}

// The result is the smaller of now + 60000 and the page's own time, and no value at all once that
// time is reached: equal to now already counts as expired. Near the top of the range, kMax - 5 +
// 60000 would wrap to 59994, a time long past, so the sum is capped.
TEST(ToastRules, ExpiryIsAtMostSixtySecondsAndNeverPastThePagesOwn) {
    constexpr uint64_t kNow = 1000;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    const struct {
        uint64_t now;
        std::optional<uint64_t> expires;
        std::optional<uint64_t> expiry;
    } cases[] = {
        {kNow, std::nullopt, kNow + 60000},
        {kNow, kNow + 10000, kNow + 10000},
        {kNow, kNow + 300000, kNow + 60000},
        {kNow, kNow, std::nullopt},
        {kNow, kNow - 1, std::nullopt},
        {kMax - 5, std::nullopt, kMax},  // the sum stops at the largest value
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toast_expiry(c.now, c.expires), c.expiry) << c.now;
    }
}

TEST(ToastRules, ErrorTextIsMessageAndCodeOrTheCodeAlone) {
    EXPECT_EQ(toast_error_text("No server", "org.freedesktop.DBus.Error.ServiceUnknown"),
              "No server (org.freedesktop.DBus.Error.ServiceUnknown)");
    EXPECT_EQ(toast_error_text("", "0x80070490"), "0x80070490");
}

class Toasts : public ::testing::Test {
  protected:
    NoticeHarness h;
};

// The third argument set is both stale and without a conversation id. It must answer with the
// error, since a stale notice would be skipped with "null". A missing title is reported as an
// argument error. Nothing is shown or logged in these cases.
TEST_F(Toasts, BlankIdsAreRefusedBeforeTheStalenessTest) {
    for (const json& args :
         {json{{"title", "t"}, {"conversationId", " \t"}, {"notificationScope", "S"}},
          json{{"title", "t"}, {"conversationId", "c"}},
          json{{"title", "t"}, {"notificationScope", "S"}, {"expiresAtMs", 0}}}) {
        EXPECT_EQ(h.call("notify", args), std::string("!") + kToastIdsMissing) << args;
    }
    EXPECT_EQ(h.call("notify", {{"conversationId", "c"}, {"notificationScope", "S"}})
                  .rfind("!invalid args `title`", 0),
              0u);
    EXPECT_TRUE(h.toaster.shown.empty());
    EXPECT_TRUE(h.events().empty());
}

// The tag is made from the trimmed id "c-1", while the log keeps the id as received, with its
// spaces. Skipping a stale notice still answers "null", so only the log tells it apart from one
// that was shown.
TEST_F(Toasts, StaleNoticesAreSkippedOthersShownWithTheirExpiry) {
    const json base{{"title", "新消息"}, {"conversationId", " c-1 "}, {"notificationScope", "S"}};
    const struct {
        std::optional<uint64_t> expires;
        std::optional<uint64_t> expiry;  // none: skipped as stale
    } cases[] = {
        {0, std::nullopt},
        {h.now, std::nullopt},
        {std::nullopt, h.now + 60000},
        {h.now + 10000, h.now + 10000},
        {h.now + 300000, h.now + 60000},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        json args = base;
        if (c.expires) args["expiresAtMs"] = *c.expires;
        EXPECT_EQ(h.call("notify", args), "null");
        if (!c.expiry) {
            expected.push_back(R"(notification.windows_stale_skipped {"conversationId":" c-1 "})");
            continue;
        }
        // The two stale cases come first, so this also proves that the first valid notice reached
        // the toaster before back() is read.
        ASSERT_FALSE(h.toaster.shown.empty());
        EXPECT_EQ(h.toaster.shown.back().expires_at_ms, *c.expiry);
        expected.push_back(
            R"(notification.windows_native_submitted {"conversationId":" c-1 ","expiresAtMs":)" +
            std::to_string(*c.expiry) + R"(,"tag":")" + conversation_toast_tag("c-1") + "\"}");
    }
    // Comparing the whole log shows one line per call: a stale notice never also logs a
    // submission.
    EXPECT_EQ(h.events(), expected);
    const ToastRequest& toast = h.toaster.shown.front();
    EXPECT_EQ(toast.tag, conversation_toast_tag("c-1"));
    EXPECT_EQ(toast.group, "dodavavi-msgs");
    EXPECT_EQ(toast.title, "新消息");
    EXPECT_EQ(toast.body, "");
}

TEST_F(Toasts, AFailedShowAnswersAndLogsTheSystemText) {
    h.toaster.show_error = "Name not owned (org.freedesktop.DBus.Error.ServiceUnknown)";
    EXPECT_EQ(
        h.call(
            "notify",
            {{"title", "t"}, {"body", "a<b"}, {"conversationId", "c"}, {"notificationScope", "S"}}),
        "!" + *h.toaster.show_error);
    // The x delimiter is needed because the text contains a parenthesis followed by a quote, which
    // would end a plain raw string.
    EXPECT_EQ(
        h.events(),
        std::vector<std::string>{
            R"x(notification.windows_native_failed {"conversationId":"c","error":"Name not owned (org.freedesktop.DBus.Error.ServiceUnknown)"})x"});
}

// A blank id succeeds but removes nothing and logs nothing, so one removal is recorded for two
// calls. The id is trimmed before its tag is made, so it matches the tag used when showing.
TEST_F(Toasts, ClearingByConversationAndAll) {
    EXPECT_EQ(h.call("clear_conversation_notifications", {{"conversationId", "  "}}), "null");
    EXPECT_EQ(h.call("clear_conversation_notifications", {{"conversationId", " c-1 "}}), "null");
    EXPECT_EQ(h.toaster.removed,
              std::vector<std::string>{conversation_toast_tag("c-1") + "/dodavavi-msgs"});
    EXPECT_EQ(h.call("clear_message_notifications"), "null");
    EXPECT_EQ(h.toaster.clears, 1);
    EXPECT_EQ(h.events(),
              (std::vector<std::string>{
                  R"(notification.windows_conversation_cleared {"conversationId":" c-1 ","tag":")" +
                      conversation_toast_tag("c-1") + "\"}",
                  "notification.windows_all_cleared {}"}));
    h.toaster.remove_error = "no history";
    h.toaster.clear_error = "no history";
    EXPECT_EQ(h.call("clear_conversation_notifications", {{"conversationId", "c-1"}}),
              "!no history");
    EXPECT_EQ(h.call("clear_message_notifications"), "!no history");
    // Still the two lines from before: a failed removal or clear is answered with the error and
    // not logged as cleared.
    EXPECT_EQ(h.events().size(), 2u);
}

class Activation : public Toasts {
  protected:
    // Shows a toast for the conversation under the scope and clicks it.
    void click(const std::string& conversation, const std::string& scope) {
        h.toaster.show_error.reset();
        // A failed ASSERT returns from this helper only, not from the test, but it does keep
        // back() from running on a toast that was not shown.
        ASSERT_EQ(h.call("notify", {{"title", "t"},
                                    {"conversationId", conversation},
                                    {"notificationScope", scope}}),
                  "null");
        h.toaster.shown.back().on_activated();
    }
    std::vector<std::string> opens() const {
        std::vector<std::string> events;
        for (const auto& emitted : h.app.emitted)
            events.push_back(emitted.label + " " + emitted.event + " " + emitted.payload.dump());
        return events;
    }
    std::vector<std::string> open_events() const {
        std::vector<std::string> lines;
        for (const auto& line : h.events()) {
            // Showing a toast logs its own notification.windows lines; the prefix keeps just those
            // about opening.
            if (line.rfind("notification.open", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

// Of the five clicks, the one before any scope was set and the one under "OLD" are refused. The
// accepted ones are numbered 1, 2 and 3 without gaps, each restoring the window before it emits.
// The scope is trimmed before comparison, so " S " matches "S".
TEST_F(Activation, OnlyTheActiveScopeIsAcceptedAndRefusalsTakeNoId) {
    click("c-1", "S");  // no scope yet
    h.open_state.set_scope("S");
    click("c-1", " S ");
    click("c-2", "S");
    click("c-3", "OLD");
    click("c-4", "S");
    // Called directly because notify refuses a blank conversation id, so no toast could carry one
    // here.
    handle_toast_activation(h.app, h.open_state, " \t", "S");  // dropped silently
    EXPECT_EQ(
        opens(),
        (std::vector<std::string>{
            R"(main notification:open-conversation {"conversationId":"c-1","notificationScope":"S","activationId":1})",
            R"(main notification:open-conversation {"conversationId":"c-2","notificationScope":"S","activationId":2})",
            R"(main notification:open-conversation {"conversationId":"c-4","notificationScope":"S","activationId":3})"}));
    EXPECT_EQ(
        open_events(),
        (std::vector<std::string>{
            R"(notification.open_ignored_inactive_session {"conversationId":"c-1","notificationScope":"S"})",
            "notification.open_restore {}",
            R"(notification.open_emitted {"activationId":1,"conversationId":"c-1","notificationScope":"S"})",
            "notification.open_restore {}",
            R"(notification.open_emitted {"activationId":2,"conversationId":"c-2","notificationScope":"S"})",
            R"(notification.open_ignored_inactive_session {"conversationId":"c-3","notificationScope":"OLD"})",
            "notification.open_restore {}",
            R"(notification.open_emitted {"activationId":3,"conversationId":"c-4","notificationScope":"S"})"}));
    EXPECT_EQ(h.main->calls,
              (std::vector<std::string>{"unminimize", "show", "set_focus", "unminimize", "show",
                                        "set_focus", "unminimize", "show", "set_focus"}));
    // A new open replaces the pending one, so the last accepted click is what remains.
    ASSERT_TRUE(h.open_state.pending());
    EXPECT_EQ(h.open_state.pending()->activation_id, 3u);
}

// Off the main thread the click only queues its work, so nothing is emitted until the queue runs.
// The pending open is recorded even when queueing fails: c-2 is found there although its event was
// never sent.
TEST_F(Activation, AClickOffTheMainThreadIsQueuedAndStaysPendingWhenTheLoopIsGone) {
    h.open_state.set_scope("S");
    h.app.main_thread_.on_main = false;
    click("c-1", "S");
    EXPECT_TRUE(h.app.emitted.empty());
    h.app.main_thread_.run_queued();
    EXPECT_EQ(h.app.emitted.size(), 1u);
    h.app.main_thread_.closed = true;
    click("c-2", "S");
    EXPECT_EQ(h.app.emitted.size(), 1u);
    EXPECT_EQ(
        open_events().back(),
        R"(notification.open_schedule_failed {"conversationId":"c-2","error":"the event loop takes no more tasks"})");
    ASSERT_TRUE(h.open_state.pending());
    EXPECT_EQ(h.open_state.pending()->conversation_id, "c-2");
}

// The window is found but its page does not take the event. The activation id is used up all the
// same, and the pending open is kept instead of being cleared with the failure.
TEST_F(Activation, AnEmitFailureIsLoggedAndTheOpenStaysPending) {
    h.open_state.set_scope("S");
    h.app.unreachable.push_back("main");
    click("c-1", "S");
    EXPECT_EQ(
        open_events().back(),
        R"(notification.open_emit_failed {"activationId":1,"conversationId":"c-1","error":"main: the page is gone","notificationScope":"S"})");
    EXPECT_TRUE(h.open_state.pending());
}

}  // namespace
}  // namespace velmora::notify
