// The fatal start-up paths end the process with code 101 and one standard-error line.
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "app/context_thread.h"
#include "config/generated_context.h"
#include "nimbrel/base/fatal.h"

namespace velmora::app {
namespace {

using ::testing::ExitedWithCode;

// The body measures the thread it runs on and writes to locals of the caller, which works because
// the context is returned after the body has finished.
TEST(ConfigThread, BuildsTheContextOnAThreadWithAnEightMebibyteStack) {
    size_t stack = 0;
    bool other_thread = false;
    const pthread_t caller = pthread_self();
    const auto context = build_context_on_thread([&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        other_thread = !pthread_equal(caller, pthread_self());
        return config::build_generated_context({{"/index.html"}, {}});
    });
    EXPECT_TRUE(other_thread);
    // At least, not equal, since the system may grant more than was asked for.
    EXPECT_GE(stack, kConfigThreadStackSize);
    EXPECT_EQ(context.assets.paths, std::vector<std::string>{"/index.html"});
}

// EXPECT_EXIT runs the statement in a child process. The anchored pattern allows no other
// standard-error output, so the exception's own text "broken" must not appear.
TEST(ConfigThreadDeathTest, AFailingBodyEndsWith101) {
    EXPECT_EXIT(build_context_on_thread(
                    []() -> nimbrel::AppContext { throw std::runtime_error("broken"); }),
                ExitedWithCode(101),
                "^the generated Nimbrel `Context` panicked during creation\n$");
}

// The message names 8MiB even though another size is passed here; the open part of the pattern
// stands for the system's reason, which varies.
TEST(ConfigThreadDeathTest, AThreadThatCannotBeCreatedEndsWith101) {
    // No system can map a stack of half the address space.
    EXPECT_EXIT(
        build_context_on_thread([] { return config::build_generated_context({}); }, SIZE_MAX / 2),
        ExitedWithCode(101), "^unable to create thread with 8MiB stack: .+\n$");
}

// A returned text means failure and ends the message; an empty optional, as in the next test, lets
// start-up continue.
TEST(SetupHookDeathTest, AnErrorEndsStartUpWith101) {
    EXPECT_EXIT(
        nimbrel::run_setup_hook([]() -> nimbrel::MaybeError { return "tray icon missing"; }),
        ExitedWithCode(101),
        "^Failed to setup app: error encountered during setup hook: tray icon missing\n$");
}

TEST(SetupHook, SuccessGoesOn) {
    bool ran = false;
    nimbrel::run_setup_hook([&]() -> nimbrel::MaybeError {
        ran = true;
        return std::nullopt;
    });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace velmora::app
