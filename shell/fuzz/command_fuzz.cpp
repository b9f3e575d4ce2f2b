// Arbitrary JSON through the page bridge's reading of a call text into the argument readers and
// the dispatcher behind the window gate. The first byte picks the command and the calling
// window; the second byte's bits: a raw bytes body, the rest taken as the whole call text
// instead of its arguments, and the rest's two halves repeated into a long and deep text. Every
// answer must be null, a record or one text, and a refused call must leave no trace: no window
// asked, no event, no script, no diagnostic, no state changed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/command_table.h"
#include "core/diagnostic_payload.h"
#include "nimbrel/base/json_text.h"
#include "nimbrel/base/page_call.h"
#include "tests/fakes.h"

namespace {

using nimbrel::Answer;
using velmora::app::SharedState;

// Names that are no row, beside the table's own.
constexpr std::string_view kUnknownNames[] = {"notify", "Notify", "report_status", ""};
constexpr std::string_view kLabels[] = {"main", "tray-menu", "other"};
// How often each half of the input repeats in a long and deep text.
constexpr size_t kRepeats = 160;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

class NoCaption : public velmora::core::CaptionColorizer {
  public:
    std::optional<uint32_t> windows_build() override { return std::nullopt; }
    nimbrel::MaybeError attach(velmora::core::TitlebarWindow& /*window*/) override {
        return std::string("none");
    }
    int32_t set_attribute(uint32_t /*attribute*/, uint32_t /*value*/) override { return -1; }
};

class RecordingResponder : public nimbrel::Responder {
  public:
    void resolve(const nlohmann::ordered_json& value) override { answers.push_back({true, value}); }
    void reject(const nlohmann::ordered_json& value) override { answers.push_back({false, value}); }
    void callback(uint64_t /*id*/, const nlohmann::ordered_json& /*payload*/) override {
        ++callbacks;
    }
    std::vector<Answer> answers;
    int callbacks = 0;
};

struct World {
    World() {
        app.add_window("main");
        app.add_window("tray-menu");
        app.add_window("other");
        app.add_tray_icon();
        velmora::tray::apply_reported_status(app, state.tray, velmora::tray::AgentStatus::Busy,
                                             true, {"S", true});
        state.notification_open.set_scope("S");
        state.notification_open.accept_click("c-1", "S");
    }

    velmora::testing::FakeWindow& window(std::string_view label) {
        return *static_cast<velmora::testing::FakeWindow*>(app.get_window(label));
    }

    // Everything a body could touch, as one text.
    std::string trace() {
        std::string text =
            std::to_string(app.emitted.size()) + "/" + std::to_string(app.evaluated.size()) + "/" +
            std::to_string(app.exit_codes.size()) + "/" + std::to_string(app.data_dir_reads) + "/";
        for (const auto label : kLabels) text += std::to_string(window(label).calls.size()) + "/";
        auto* icon = static_cast<velmora::testing::FakeTrayIcon*>(app.tray_by_id("main"));
        text += std::to_string(icon->menu_removals) + "/";
        state.tray.locked([&](velmora::tray::TrayFields& f) {
            text += f.scope + "|" + f.status + "|" + f.error + "|" +
                    std::to_string(f.pending_request ? f.pending_request->request_id : 0) + "|" +
                    std::to_string(f.request_counter) + std::to_string(f.logged_in) +
                    std::to_string(f.mobile_push_with_desktop) + std::to_string(f.popup_ready);
        });
        const auto pending = state.notification_open.pending();
        text += "|" + state.notification_open.active_scope().value_or("<none>") + "|" +
                (pending ? pending->conversation_id + std::to_string(pending->activation_id) : "");
        return text;
    }

    velmora::testing::FakeApp app{std::nullopt};
    SharedState state;
    NoCaption caption;
    nimbrel::CommandDispatcher dispatcher =
        velmora::app::command_dispatcher(state, velmora::app::Platform{caption});
};

// The table's names, then the unknown ones.
std::vector<std::string> all_names() {
    World world;
    std::vector<std::string> names;
    for (const auto& row : world.dispatcher.table()) names.push_back(row.name);
    for (const auto name : kUnknownNames) names.emplace_back(name);
    return names;
}

template <typename T>
void read_one(const nimbrel::CommandArgs& call) {
    try {
        (void)nimbrel::read_arg<T>(call, "k");
    } catch (const nimbrel::ArgumentRejected& rejected) {
        require(
            std::string_view(rejected.what()).starts_with("invalid args `k` for command `fuzz`: "),
            "a rejection names its key and command");
    }
}

void exercise_readers(const nlohmann::json& value, bool bytes) {
    for (const auto& args : {nlohmann::json{{"k", value}}, value}) {
        const nimbrel::CommandArgs call{"fuzz", args, bytes};
        read_one<std::string>(call);
        read_one<std::optional<std::string>>(call);
        read_one<uint64_t>(call);
        read_one<std::optional<uint64_t>>(call);
        read_one<bool>(call);
        read_one<std::optional<bool>>(call);
        read_one<nimbrel::ByteList>(call);
        read_one<std::optional<nimbrel::ByteList>>(call);
        read_one<velmora::core::DiagnosticPayload>(call);
    }
}

// The input's first half `kRepeats` times, then its second half as often: "[" and "]" nest
// 160 deep (beyond the nesting limit), a string's halves make it long.
std::string repeated_halves(std::string_view text) {
    std::string out;
    const size_t half = text.size() / 2;
    for (size_t k = 0; k < kRepeats; ++k) out += text.substr(0, half);
    for (size_t k = 0; k < kRepeats; ++k) out += text.substr(half);
    return out;
}

// The call text the page global would send for these arguments.
std::string call_text(const std::string& name, std::string_view args, bool bytes) {
    return R"({"id":1,"pageId":"f","cmd":)" + nimbrel::to_json_text(nlohmann::json(name)) +
           (bytes ? R"(,"bytes":true,"args":)" : R"(,"args":)") + std::string(args) + "}";
}

// What the bridge reads from the text: the arguments of a call to run, or nothing.
std::optional<nlohmann::json> read_through_bridge(const std::string& text) {
    auto reading = nimbrel::read_page_call(text);
    if (const auto* refused = std::get_if<nimbrel::RefusedCall>(&reading)) {
        const std::string_view reason = refused->reason;
        require(reason == nimbrel::kCallTooLarge || reason == nimbrel::kCallTooDeep ||
                    reason == nimbrel::kCommandNameTooLong,
                "a refusal of the bridge is one of its short texts");
        return std::nullopt;
    }
    auto* call = std::get_if<nimbrel::PageCall>(&reading);
    if (call == nullptr) return std::nullopt;
    require(call->command.size() <= nimbrel::kMaxCommandNameBytes, "a command name is bounded");
    return std::move(call->args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    static const std::vector<std::string> names = all_names();
    const size_t name_count = names.size();
    const std::string& name = names[data[0] % name_count];
    const std::string_view label = kLabels[(data[0] / name_count) % std::size(kLabels)];
    const bool bytes = (data[1] & 1) != 0;
    const bool whole_call = (data[1] & 2) != 0;
    const std::string long_text = (data[1] & 4) != 0 ? repeated_halves(text) : std::string(text);

    const auto args =
        read_through_bridge(whole_call ? long_text : call_text(name, long_text, bytes));
    if (!args) return 0;
    exercise_readers(*args, bytes);

    World world;
    const std::string before = world.trace();
    if (auto refusal = world.dispatcher.gate(label, name)) {
        require(*refusal == velmora::app::kWindowCommandRefused, "the gate has one text");
        return 0;
    }
    auto responder = std::make_shared<RecordingResponder>();
    nimbrel::Invoke call{name, *args, bytes, world.window(label), responder};
    if (!world.dispatcher.run(world.app, call)) {
        require(world.trace() == before, "an unknown command runs nothing");
        return 0;
    }
    require(responder->answers.size() == 1 && responder->callbacks == 0,
            "a command answers exactly once");
    const Answer& answer = responder->answers[0];
    if (answer.ok) {
        require(answer.value.is_null() || answer.value.is_object(), "success is null or a record");
        return 0;
    }
    require(answer.value.is_string(), "a failure is one text");
    if (answer.value.get<std::string>().starts_with("invalid args `")) {
        require(world.trace() == before, "no body runs after an argument refusal");
    }
    return 0;
}
