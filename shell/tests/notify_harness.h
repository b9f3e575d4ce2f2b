#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "fakes.h"
#include "notify/commands.h"

namespace velmora::testing {

class RecordingAnswers : public nimbrel::Responder {
  public:
    void resolve(const nlohmann::ordered_json& value) override { answers.push_back(value.dump()); }
    void reject(const nlohmann::ordered_json& value) override {
        answers.push_back("!" + (value.is_string() ? value.get<std::string>() : value.dump()));
    }
    void callback(uint64_t /*id*/, const nlohmann::ordered_json& /*payload*/) override {}
    std::vector<std::string> answers;
};

// The notice commands over fakes, an application with its data folder in a temporary folder and
// a clock the test sets.
class NoticeHarness {
  public:
    NoticeHarness() : app(temp.path()) { main = &app.add_window("main"); }

    // The command's answer as compact JSON, "!" and the text for an error; "<pending>" while a
    // pool task has not answered.
    std::string call(const std::string& command,
                     const nlohmann::json& args = nlohmann::json::object()) {
        auto responder = std::make_shared<RecordingAnswers>();
        nimbrel::Invoke invoke{command, args, false, *main, responder};
        if (!dispatcher.run(app, invoke)) return "<not found>";
        app.run_pool();
        if (responder->answers.size() != 1)
            return "<answered " + std::to_string(responder->answers.size()) + ">";
        return responder->answers[0];
    }

    std::vector<nlohmann::json> diagnostics() const {
        std::vector<nlohmann::json> lines;
        const auto file = temp.path() / core::kDiagnosticsFile;
        if (!std::filesystem::exists(file)) return lines;
        for (const auto& line : read_lines(file)) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // "event detail" per line, the detail as compact JSON.
    std::vector<std::string> events() const {
        std::vector<std::string> lines;
        for (const auto& line : diagnostics()) {
            lines.push_back(line["event"].get<std::string>() + " " + line["detail"].dump());
        }
        return lines;
    }

    TempDir temp;
    FakeApp app;
    FakeWindow* main = nullptr;
    FakeToaster toaster;
    FakeSoundPlayer player;
    FakeSpeaker speaker;
    uint64_t now = 1'800'000'000'000;
    notify::NotificationOpenState open_state;
    notify::Platform platform{toaster,
                              player,
                              speaker,
                              {temp.path() / "res", temp.path() / "program/bin/velmora-desk"},
                              [this] { return now; }};
    nimbrel::CommandDispatcher dispatcher{notify::commands(open_state, &platform), "main",
                                          "refused"};
};

}  // namespace velmora::testing
