// Parts of the Qt framework layer that run without a display: the task pools with the hand-off
// to the main thread, the MIME types of the embedded files and the pages' content security policy.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <latch>
#include <optional>
#include <stdexcept>

#include "nimbrel/qt/embedded_page.h"
#include "nimbrel/qt/embedded_scheme.h"
#include "nimbrel/qt/task_pools.h"

namespace nimbrel {
namespace {

// The closure handed back waits in the main thread's event queue until exec() below runs the loop,
// so spawning before exec() loses nothing. The locals captured by reference stay alive because
// exec() blocks until quit() or the timeout.
TEST(TaskPools, TaskRunsOffTheMainThreadAndHandsBackToIt) {
    TaskPools pools;
    QThread* main_thread = QThread::currentThread();
    // Atomic because a pool thread writes it; back_on_main is meant to be written by the main
    // thread, which also reads it.
    std::atomic<bool> task_off_main{false};
    bool back_on_main = false;
    pools.spawn([&] {
        task_off_main = QThread::currentThread() != main_thread;
        run_on_thread_of(QCoreApplication::instance(), [&] {
            back_on_main = QThread::currentThread() == main_thread;
            QCoreApplication::quit();
        });
    });
    // If the hand-off does not arrive, the loop ends with code 1 after ten seconds, so the test
    // fails instead of hanging.
    QTimer::singleShot(10'000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(task_off_main);
    EXPECT_TRUE(back_on_main);
}

TEST(TaskPools, AThrowingTaskEndsAloneAndThePoolGoesOn) {
    TaskPools pools;
    std::atomic<int> ran{0};
    pools.spawn([] { throw std::runtime_error("failed task"); });
    pools.spawn([&] { ++ran; });
    // An int is not derived from std::exception, so a pool that caught that type alone would let
    // this one escape.
    pools.spawn_blocking([] { throw 42; });
    pools.spawn_blocking([&] { ++ran; });
    // Both counting tasks have to finish before ran is read, and they hold a reference to this
    // local.
    pools.drain(10'000);
    EXPECT_EQ(ran, 2);
}

TEST(TaskPools, BlockingTasksWaitSideBySide) {
    // More waiting tasks than cores: a pool sized by the cores would never let them all meet.
    constexpr int kTasks = 24;
    TaskPools pools;
    // Each task counts down once and then waits for the others, so the latch opens in time just
    // when all 24 tasks are running together.
    std::latch all_started(kTasks);
    std::atomic<int> met{0};
    for (int i = 0; i < kTasks; ++i) {
        pools.spawn_blocking([&] {
            all_started.count_down();
            // With a plain wait() a pool that is too small would block for good; the deadline
            // turns that into a count below 24.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!all_started.try_wait() && std::chrono::steady_clock::now() < deadline) {
                QThread::msleep(1);
            }
            if (all_started.try_wait()) ++met;
        });
    }
    // Longer than the ten seconds a task may wait, so tasks that gave up can still finish before
    // the drain does.
    pools.drain(20'000);
    EXPECT_EQ(met, kTasks);
}

struct MimeCase {
    const char* path;
    const char* type;
};

class EmbeddedMime : public ::testing::TestWithParam<MimeCase> {};

TEST_P(EmbeddedMime, IsExplicit) {
    EXPECT_EQ(mime_type_for(GetParam().path).toStdString(), GetParam().type) << GetParam().path;
}

// "/assets/chunk.MJS" shows that the case of the extension does not matter, and "/dir.js/file"
// that a dot in a folder name is no extension. Paths without a known extension get the generic
// binary type.
INSTANTIATE_TEST_SUITE_P(
    Paths, EmbeddedMime,
    ::testing::Values(MimeCase{"/index.html", "text/html;charset=utf-8"},
                      MimeCase{"/assets/index-Dn6wVIAd.js", "text/javascript;charset=utf-8"},
                      MimeCase{"/assets/chunk.MJS", "text/javascript;charset=utf-8"},
                      MimeCase{"/assets/app.css", "text/css;charset=utf-8"},
                      MimeCase{"/static/sounds/message.wav", "audio/wav"},
                      MimeCase{"/favicon.png", "image/png"}, MimeCase{"/logo.svg", "image/svg+xml"},
                      MimeCase{"/fonts/a.woff2", "font/woff2"},
                      MimeCase{"/no-extension", "application/octet-stream"},
                      MimeCase{"/dir.js/file", "application/octet-stream"}));

// An empty served means that no page is expected back, as opposed to an unchanged one.
struct PolicyCase {
    const char* name;
    const char* html;
    std::optional<const char*> served;
};

class EmbeddedPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(EmbeddedPolicy, RidesInTheHead) {
    const auto served = with_content_security_policy(GetParam().html, "script-src 'self'");
    // Stops here unless both sides agree on having a page, so the expected text can be
    // dereferenced below.
    ASSERT_EQ(served.has_value(), GetParam().served.has_value());
    if (served) {
        EXPECT_EQ(served->toStdString(), *GetParam().served);
    }
}

// A string literal, so that it joins with its neighbours in the cases. Its content has to match
// the policy passed in the test body above.
#define POLICY R"(<meta http-equiv="Content-Security-Policy" content="script-src 'self'" />)"
// A matching policy element stays single, a different one is replaced, and where there is none it
// goes directly after the head tag, before the charset element. Without a head, or with an element
// that is not closed, nothing is served. The last argument turns the name field into the test
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Pages, EmbeddedPolicy,
    ::testing::Values(
        PolicyCase{"same", "<head>" POLICY "<title>t</title>", "<head>" POLICY "<title>t</title>"},
        PolicyCase{"other",
                   R"(<head><meta http-equiv="Content-Security-Policy" content="default-src *">)"
                   "<title>t</title>",
                   "<head>" POLICY "<title>t</title>"},
        PolicyCase{"none", "<html><head><meta charset=\"UTF-8\" /></head>",
                   "<html><head>" POLICY "<meta charset=\"UTF-8\" /></head>"},
        PolicyCase{"headless", "<p>no head</p>", std::nullopt},
        PolicyCase{"unfinished", R"(<head><meta http-equiv="Content-Security-Policy" content=")",
                   std::nullopt}),
    [](const ::testing::TestParamInfo<PolicyCase>& page) { return std::string(page.param.name); });
#undef POLICY

// The policy sits inside a double-quoted attribute, where a double quote would end the value
// early. Blank texts, angle brackets, ampersands and line breaks are refused too, while single
// quotes are needed for keywords such as 'self'.
TEST(EmbeddedPolicy, TakesOnlyWhatFitsTheElement) {
    EXPECT_TRUE(is_usable_policy("default-src 'none'; img-src 'self' data: http://127.0.0.1:8787"));
    for (const char* policy : {"", " ", "a\"b", "a<b", "a>b", "a&b", "a\nb"}) {
        EXPECT_FALSE(is_usable_policy(policy)) << policy;
    }
}

// Scheme, host, port and user part all have to match: each origin refused below differs from ours
// in at least one of them. Capturing audio and video together is refused because it includes the
// camera.
TEST(EmbeddedPage, GrantsOnlyTheMicrophoneAndOnlyToOurOwnPages) {
    const QUrl ours("nimbrel://localhost");
    EXPECT_TRUE(grants_feature(ours, QWebEnginePage::MediaAudioCapture));
    for (const auto feature :
         {QWebEnginePage::MediaVideoCapture, QWebEnginePage::MediaAudioVideoCapture,
          QWebEnginePage::Geolocation, QWebEnginePage::DesktopVideoCapture,
          QWebEnginePage::Notifications}) {
        EXPECT_FALSE(grants_feature(ours, feature)) << feature;
    }
    for (const char* origin : {"https://localhost", "nimbrel://localhost:8080", "nimbrel://evil",
                               "http://127.0.0.1:8787", "nimbrel://user@localhost"}) {
        EXPECT_FALSE(grants_feature(QUrl(origin), QWebEnginePage::MediaAudioCapture)) << origin;
    }
}

}  // namespace
}  // namespace nimbrel

// The tests need their own main because the task pool test uses QCoreApplication::instance() and
// its event loop; the application object has to exist before the tests run and outlive them.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
