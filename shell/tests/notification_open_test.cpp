/*
 * Checks the state that carries a click on a notification to the page that opens the conversation,
 * and the white space trimming it relies on. A scope is set first; a click for that scope is then
 * accepted, gets the next activation id and becomes the one pending open. It stays until it is
 * acknowledged by that id, replaced by a newer click, or dropped with its scope. Each test starts
 * with a fresh state, so ids begin at 1.
 */
#include "notify/notification_open.h"

#include <gtest/gtest.h>

#include "core/white_space.h"

namespace velmora::notify {
namespace {

using Outcome = ToastClick::Outcome;

TEST(WhiteSpace, TrimsEveryUnicodeWhiteSpaceCharacterAtBothEnds) {
    const std::string all =
        "\t\n\v\f\r \xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83"
        "\xE2\x80\x84\xE2\x80\x85\xE2\x80\x86\xE2\x80\x87\xE2\x80\x88\xE2\x80\x89\xE2\x80\x8A"
        "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80";
    // White space inside the text stays; only the ends are trimmed. The literal is split before b
    // because b is a hex digit and would be read as part of the escape.
    EXPECT_EQ(core::trim_white_space(all +
                                     "m:a\xE3\x80\x80"
                                     "b" +
                                     all),
              "m:a\xE3\x80\x80"
              "b");
    EXPECT_EQ(core::trim_white_space(all), "");
    // Not White_Space: zero-width space, BOM, an ideographic full stop.
    for (const std::string kept : {"\xE2\x80\x8B", "\xEF\xBB\xBF", "\xE3\x80\x82"}) {
        EXPECT_EQ(core::trim_white_space(kept + "x" + kept), kept + "x" + kept);
    }
}

class NotificationOpen : public ::testing::Test {
  protected:
    // Returns the activation id, or 0 for a click that was not accepted. Accepted ids start at 1,
    // so the two cannot be confused.
    uint64_t click(std::string_view scope, std::string_view conversation = "c-1") {
        const auto clicked = state_.accept_click(conversation, scope);
        return clicked.outcome == Outcome::Accepted ? clicked.open.activation_id : 0;
    }

    NotificationOpenState state_;
};

TEST_F(NotificationOpen, BlankScopesAreRefusedOrIgnored) {
    ASSERT_EQ(state_.set_scope("S"), std::nullopt);
    ASSERT_EQ(click("S"), 1u);
    for (const char* blank : {"", "   ", "\t", "\xE3\x80\x80\xC2\xA0"}) {
        // A blank scope is an error for set_scope, while discard passes over it in silence.
        // Neither may touch the active scope or the pending open.
        EXPECT_EQ(state_.set_scope(blank), std::optional<std::string>(kBlankScope));
        state_.discard(blank);
    }
    EXPECT_EQ(state_.active_scope(), "S");
    ASSERT_TRUE(state_.pending());
    EXPECT_EQ(state_.pending()->activation_id, 1u);
}

TEST_F(NotificationOpen, SameScopeAgainKeepsThePendingOpenAnotherDropsItForGood) {
    state_.set_scope("S");
    click("S");
    // The trailing character is a line separator, which is trimmed, so this is still the same
    // scope.
    state_.set_scope(" S\xE2\x80\xA8");
    ASSERT_TRUE(state_.pending());
    state_.set_scope("s");  // letter case counts
    EXPECT_FALSE(state_.pending());
    // Returning to the first scope does not bring the dropped open back.
    state_.set_scope("S");
    EXPECT_FALSE(state_.pending());
}

TEST_F(NotificationOpen, APendingOpenStaysUntilAcknowledgedByItsId) {
    state_.set_scope("S");
    for (int i = 0; i < 4; ++i) click("S");
    // Four clicks came before, so this one gets id 5. The conversation is trimmed like the scope.
    EXPECT_EQ(click("S",
                    "\xC2\xA0"
                    "conv-5 "),
              5u);
    const PendingNotificationOpen expected{"conv-5", "S", 5};
    EXPECT_EQ(state_.pending(), expected);
    EXPECT_EQ(state_.pending(), expected);  // reading does not consume
    // An earlier id, zero and an id not yet given out: none of them may clear the open.
    for (uint64_t other : {4u, 0u, 99u}) {
        state_.acknowledge(other);
        EXPECT_EQ(state_.pending(), expected) << other;
    }
    state_.acknowledge(5);
    EXPECT_FALSE(state_.pending());
}

TEST_F(NotificationOpen, ANewerClickReplacesTheOlderOne) {
    state_.set_scope("S");
    click("S", "a");
    click("S", "b");
    // A late acknowledgement of the replaced click must not remove the newer one.
    state_.acknowledge(1);
    ASSERT_TRUE(state_.pending());
    EXPECT_EQ(state_.pending()->conversation_id, "b");
    EXPECT_EQ(state_.pending()->activation_id, 2u);
}

TEST_F(NotificationOpen, DiscardEndsOnlyItsOwnScope) {
    state_.set_scope("S");
    click("S");
    state_.discard("T");
    EXPECT_EQ(state_.active_scope(), "S");
    EXPECT_TRUE(state_.pending());
    state_.discard(" S ");
    EXPECT_EQ(state_.active_scope(), std::nullopt);
    EXPECT_FALSE(state_.pending());
    EXPECT_EQ(state_.accept_click("c", "S").outcome, Outcome::InactiveScope);
}

TEST_F(NotificationOpen, ClicksAreAcceptedOnlyForTheActiveScopeAndCountOnlyThen) {
    EXPECT_EQ(state_.accept_click("c", "S").outcome, Outcome::InactiveScope);  // no scope yet
    EXPECT_FALSE(state_.pending());
    state_.set_scope("S");
    EXPECT_EQ(click("S"), 1u);
    EXPECT_EQ(click("S"), 2u);
    const auto refused = state_.accept_click(" c-9 ", " T ");
    EXPECT_EQ(refused.outcome, Outcome::InactiveScope);
    // A refused click still returns its trimmed values, but with id 0. It uses up no number: the
    // next accepted click gets 3, right after 2.
    EXPECT_EQ(refused.open, (PendingNotificationOpen{"c-9", "T", 0}));
    EXPECT_EQ(click(" S\t"), 3u);
    // A later sign-in counts on.
    state_.discard("S");
    state_.set_scope("S2");
    EXPECT_EQ(click("S2"), 4u);
}

TEST_F(NotificationOpen, ABlankClickLeavesNoTrace) {
    state_.set_scope("S");
    EXPECT_EQ(state_.accept_click("  ", "S").outcome, Outcome::Blank);
    // Blank is reported rather than an inactive scope, so blankness is checked first.
    EXPECT_EQ(state_.accept_click("c", "\xE3\x80\x80").outcome, Outcome::Blank);
    EXPECT_FALSE(state_.pending());
    EXPECT_EQ(click("S"), 1u);
}

TEST(PendingNotificationOpenJson, KeepsItsKeyOrder) {
    // Compares the text, since comparing JSON objects could miss a changed key order. The id is
    // the largest 64-bit value, which a signed or floating-point number would not keep.
    EXPECT_EQ(
        to_json(PendingNotificationOpen{"c", "m:a:f", 18446744073709551615u}).dump(),
        R"({"conversationId":"c","notificationScope":"m:a:f","activationId":18446744073709551615})");
}

}  // namespace
}  // namespace velmora::notify
