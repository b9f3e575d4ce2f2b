// What the framework offers the commands still to come, on the fakes: answers later from a
// worker with owned arguments, page progress through a callback id, the main-thread hand-off,
// emit to every window, windows created while running and the tray facility.
#include <gtest/gtest.h>

#include <thread>

#include "fakes.h"
#include "nimbrel/base/commands.h"

namespace nimbrel {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Flattens the three kinds of answer into one ordered list of lines, so a test can compare a whole
// exchange, order included. The lock is needed because a command may answer from a worker thread
// while the test holds the same responder.
class RecordingResponder : public Responder {
  public:
    void resolve(const ordered_json& value) override { record("resolve", value); }
    void reject(const ordered_json& value) override { record("reject", value); }
    // The id becomes part of the line: id 7 with {"done":1} is kept as `callback 7 {"done":1}`.
    void callback(uint64_t callback_id, const ordered_json& payload) override {
        record("callback " + std::to_string(callback_id), payload);
    }
    // Returns a copy made under the lock, so the caller never iterates a vector that a worker is
    // still growing.
    std::vector<std::string> seen() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    void record(const std::string& kind, const ordered_json& value) {
        const std::lock_guard lock(mutex_);
        // dump() without arguments writes compact JSON and ordered_json keeps the order of
        // insertion, which makes the expected strings below exact.
        seen_.push_back(kind + " " + value.dump());
    }
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

class Framework : public ::testing::Test {
  protected:
    Framework() { main_ = &app_.add_window("main"); }

    // Calls the command with arguments that end with this call, as the page bridge's do.
    std::shared_ptr<RecordingResponder> call(const CommandDispatcher& dispatcher,
                                             const std::string& command, const std::string& args) {
        // Shared, because the local Invoke is gone when this function returns, while a late answer
        // still has to reach the responder the test reads.
        auto responder = std::make_shared<RecordingResponder>();
        Invoke invoke{command, json::parse(args), false, *main_, responder};
        // True means the dispatcher took the call, not that the command succeeded: the call with a
        // bad `url` below passes here too and gets its refusal through the responder.
        EXPECT_TRUE(dispatcher.handle(app_, invoke));
        return responder;
    }

    velmora::testing::FakeApp app_{std::nullopt};
    velmora::testing::FakeWindow* main_ = nullptr;
};

TEST_F(Framework, ABodyAnswersLaterFromAWorkerWithArgumentsItOwns) {
    // Declared outside the body, which only borrows it by reference, so that the test can join the
    // threads the body starts.
    std::vector<std::thread> workers;
    const CommandDispatcher dispatcher(
        {{"download",
          {"main"},
          {"url", "onProgress"},
          AnswerLater([&](const CommandContext& /*context*/, CommandCall call) {
              // Both arguments are read before a thread exists, so a bad one is refused without
              // any worker. `url` is read first, which is why {"url":3} is refused for `url` and
              // not for the missing `onProgress`.
              const auto url = read_arg<std::string>(call.view(), "url");
              const auto progress = read_arg<uint64_t>(call.view(), "onProgress");
              // The call is moved and the two values are copied into the thread, as this body has
              // returned by the time they are used. The reads through call.view() must stay above
              // this line, since the move empties `call`.
              workers.emplace_back([call = std::move(call), url, progress] {
                  call.answer.progress(progress, {{"done", 1}});
                  // The record keeps its keys as written, `url` then `args`, but the arguments
                  // were parsed into a plain json, which sorts its keys. So `onProgress` comes
                  // before `url` in the expected text although the call passed them the other way
                  // round.
                  call.answer.send(Answer::record({{"url", url}, {"args", call.args}}));
              });
          })}},
        "main", "refused");

    const auto refused = call(dispatcher, "download", R"({"url":3})");
    EXPECT_EQ(refused->seen(),
              std::vector<std::string>{
                  "reject \"invalid args `url` for command `download`: invalid type: integer `3`, "
                  "expected a string\""});
    EXPECT_TRUE(workers.empty());

    const auto answered = call(dispatcher, "download", R"({"url":"https://x","onProgress":7})");
    // Joining first makes sure both answers are recorded before they are compared. A thread still
    // joinable when the vector is destroyed would end the whole process.
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(answered->seen(),
              (std::vector<std::string>{
                  R"(callback 7 {"done":1})",
                  R"(resolve {"url":"https://x","args":{"onProgress":7,"url":"https://x"}})"}));
}

TEST_F(Framework, TheGateListsWindowsPerRowAndOnlyTheFullWindowHearsOfUnknownNames) {
    // One row open to two windows and without arguments. "main" after the rows names the full
    // window, and "refused" is the text the gate gives back.
    const CommandDispatcher dispatcher(
        {{"both", {"main", "popup"}, {}, AnswerNow([](const CommandContext&, const CommandArgs&) {
              return Answer::null();
          })}},
        "main", "refused");
    struct Case {
        const char* label;
        const char* command;
        // Empty when the gate lets the call pass.
        std::optional<std::string> refusal;
    };
    // A known name is decided by its row's windows, so "other" is refused. An unknown name has no
    // row: "main" passes the gate and "popup" gets the same refusal as for a forbidden command.
    for (const auto& c : std::initializer_list<Case>{{"main", "both", std::nullopt},
                                                     {"popup", "both", std::nullopt},
                                                     {"other", "both", "refused"},
                                                     {"main", "unknown", std::nullopt},
                                                     {"popup", "unknown", "refused"}}) {
        EXPECT_EQ(dispatcher.gate(c.label, c.command), c.refusal) << c.label << " " << c.command;
    }
}

TEST(MainThreadHandOff, RunsAtOnceOnTheMainThreadQueuesElseAndReportsWhenClosed) {
    velmora::testing::FakeMainThread main;
    std::vector<int> ran;
    EXPECT_TRUE(run_on_main(main, [&] { ran.push_back(1); }));
    EXPECT_EQ(ran, std::vector<int>{1});

    // Off the main thread true only means the task was accepted: `ran` stays {1} until the queue
    // is run.
    main.on_main = false;
    EXPECT_TRUE(run_on_main(main, [&] { ran.push_back(2); }));
    EXPECT_EQ(ran, std::vector<int>{1});
    main.run_queued();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    main.closed = true;
    EXPECT_FALSE(run_on_main(main, [&] { ran.push_back(3); }));
    // Running the queue once more shows that the refused task was dropped and not kept for later.
    main.run_queued();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(ClosableMainThread, KnowsItsThreadAndTakesNothingOnceClosed) {
    std::vector<std::function<void()>> queue;
    // The poster only stores tasks and nothing here runs them, so the queue's size counts what was
    // let through.
    ClosableMainThread main([&](std::function<void()> task) { queue.push_back(std::move(task)); });
    EXPECT_TRUE(main.is_current());
    // These start at the opposite of the expected values, so the checks fail if the thread never
    // sets them. They are read only after join(), which makes the worker's writes visible here.
    bool other_thread_is_main = true;
    bool posted_from_worker = false;
    std::thread([&] {
        other_thread_is_main = main.is_current();
        posted_from_worker = run_on_main(main, [] {});
    }).join();
    EXPECT_FALSE(other_thread_is_main);
    EXPECT_TRUE(posted_from_worker);
    EXPECT_EQ(queue.size(), 1u);

    main.close();
    bool posted_after_close = true;
    std::thread([&] { posted_after_close = main.post([] {}); }).join();
    EXPECT_FALSE(posted_after_close);
    // Still the one task from before close(): the refused one never reached the poster.
    EXPECT_EQ(queue.size(), 1u);
}

TEST(EmitToEvery, TriesEveryWindowAndReportsTheOnesThatFailed) {
    velmora::testing::FakeApp app{std::nullopt};
    for (const char* label : {"a", "b", "c"}) app.add_window(label);
    EXPECT_EQ(emit_to_every(app, "e", 1), std::nullopt);
    EXPECT_EQ(app.emitted.size(), 3u);

    // The first and last windows fail, so "b" is reached only if a failure does not end the loop,
    // and the report must join two errors with "; ".
    app.unreachable = {"a", "c"};
    EXPECT_EQ(emit_to_every(app, "e", 2),
              std::optional<std::string>("a: the page is gone; c: the page is gone"));
    // Three from the first round and one for "b". It has to be an ASSERT, as index 3 is read next.
    ASSERT_EQ(app.emitted.size(), 4u);
    EXPECT_EQ(app.emitted[3].label, "b");
}

TEST(EnsureWindow, CreatesAWindowWhileRunningOnceAndSaysWhyNot) {
    velmora::testing::FakeApp app{std::nullopt};
    WindowConfig popup;
    popup.label = "tray-menu";

    // A refusal comes back as the string side of the result, the handle being the other side.
    app.refuse_windows = true;
    const auto refused = ensure_window(app, popup);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused), "no window can be created");

    app.refuse_windows = false;
    const auto first = ensure_window(app, popup);
    // The second call finds the window by its label and returns the same handle. The single entry
    // in created_windows also shows that the refused attempt left nothing behind.
    const auto second = ensure_window(app, popup);
    ASSERT_TRUE(std::holds_alternative<WindowHandle*>(first));
    EXPECT_EQ(std::get<WindowHandle*>(first)->label(), "tray-menu");
    EXPECT_EQ(std::get<WindowHandle*>(second), std::get<WindowHandle*>(first));
    EXPECT_EQ(app.created_windows, std::vector<std::string>{"tray-menu"});
}

TEST(TrayFacility, IconsAreFoundByIdAndTheirMenusCanBeSetAndTakenAway) {
    velmora::testing::FakeApp app{std::nullopt};
    std::vector<std::string> chosen;
    EXPECT_EQ(app.tray().create_icon({"main",
                                      "Velmora",
                                      {},
                                      {{"show", "显示", true}},
                                      nullptr,
                                      [&](const std::string& id) { chosen.push_back(id); }}),
              std::nullopt);
    // An id can be taken once. The refused call brings no menu handler, and the first icon's
    // handler still answers at the end of this test.
    EXPECT_EQ(app.tray().create_icon({"main", "", {}, {}, nullptr, nullptr}),
              std::optional<std::string>("tray icon main exists"));
    EXPECT_EQ(app.tray_by_id("other"), nullptr);

    auto* icon = app.tray_by_id("main");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->remove_menu(), std::nullopt);
    // The fake behind the same icon, for the state that the tray interface does not show.
    auto& fake = *app.tray_.icons.at("main");
    EXPECT_FALSE(fake.has_menu);
    EXPECT_EQ(icon->set_menu({{"quit", "退出", true}}), std::nullopt);
    EXPECT_TRUE(fake.has_menu);
    // Calls the handler directly, as a click on the new entry would. It was given when the icon
    // was created and survives both the removal and the replacement of the menu.
    fake.spec.on_menu("quit");
    EXPECT_EQ(chosen, std::vector<std::string>{"quit"});
}

}  // namespace
}  // namespace nimbrel
