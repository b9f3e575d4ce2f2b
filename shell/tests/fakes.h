/*
 * Replaces the framework's application, windows, tray and main thread, and the notification
 * outputs, with objects that record what is asked of them. FakeApp is the centre: it owns the
 * windows, the tray and the main-thread fake and hands them out through the AppHandle interface.
 * Tests set public flags or error fields to make calls fail and read public lists and counters
 * afterwards. Tasks handed to the main thread or the pool do not start by themselves; the test has
 * to call run_queued or run_pool.
 */
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nimbrel/base/app_handle.h"
#include "notify/sound_player.h"
#include "notify/speech.h"
#include "notify/toaster.h"

namespace velmora::testing {

// A window that records the operations asked of it; each can be made to fail.
class FakeWindow : public nimbrel::WindowHandle {
  public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}

    std::string label() const override { return label_; }
    nimbrel::MaybeError show() override { return record("show"); }
    nimbrel::MaybeError hide() override { return record("hide"); }
    nimbrel::MaybeError minimize() override { return record("minimize"); }
    // The numbers become part of the recorded text, so moving to 10,20 appears in `calls` as
    // "position 10,20".
    nimbrel::MaybeError set_position(int32_t x, int32_t y) override {
        return record("position " + std::to_string(x) + "," + std::to_string(y));
    }
    nimbrel::MaybeError set_size(uint32_t width, uint32_t height) override {
        return record("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    nimbrel::MaybeError unminimize() override { return record("unminimize"); }
    nimbrel::MaybeError set_focus() override { return record("set_focus"); }
    nimbrel::MaybeError set_background_color(uint8_t red, uint8_t green, uint8_t blue,
                                             uint8_t alpha) override {
        // The colour is stored even when the call is set to fail. The recorded text leaves the
        // values out, so tests read them from `background`.
        background = {red, green, blue, alpha};
        return record("set_background_color");
    }
    // A query, so it leaves no trace in `calls`.
    nimbrel::MaybeBool is_decorated() override {
        if (fail_everything) return std::string("is_decorated failed");
        return decorated;
    }
    nimbrel::MaybeError set_decorations(bool on) override {
        auto error = record(on ? "decorations on" : "decorations off");
        // The state changes only after success; after a failed call is_decorated would still give
        // the earlier value.
        if (!error) decorated = on;
        return error;
    }
    nimbrel::MaybeError reload() override { return record("reload"); }

    std::vector<std::string> calls;
    bool fail_everything = false;
    bool decorated = true;
    std::array<uint8_t, 4> background{};

  private:
    // Appends before looking at `fail_everything`, so failed operations are in `calls` too, in the
    // order they were asked for. A failing hide() returns "hide failed".
    nimbrel::MaybeError record(const std::string& operation) {
        calls.push_back(operation);
        if (fail_everything) return operation + " failed";
        return std::nullopt;
    }

    std::string label_;
};

// Holds the spec it was created with and overwrites parts of it on each successful setter, so
// `spec` shows the icon's present state, not its first one. The counters tell how often that
// happened.
class FakeTrayIcon : public nimbrel::TrayIconHandle {
  public:
    explicit FakeTrayIcon(nimbrel::TrayIconSpec created) : spec(std::move(created)) {}

    nimbrel::MaybeError set_tooltip(const std::string& text) override {
        spec.tooltip = text;
        return std::nullopt;
    }
    nimbrel::MaybeError set_icon(const nimbrel::Icon& icon) override {
        // A refusal returns before anything changes, so the previous icon stays in `spec` and
        // `icons_set` counts successes only. set_menu follows the same rule.
        if (fail_icon) return std::string("icon refused");
        spec.icon = icon;
        ++icons_set;
        return std::nullopt;
    }
    nimbrel::MaybeError set_menu(const std::vector<nimbrel::TrayMenuItem>& items) override {
        if (fail_menu) return std::string("menu refused");
        spec.menu = items;
        has_menu = true;
        ++menus_set;
        return std::nullopt;
    }
    nimbrel::MaybeError popup_menu() override {
        ++menu_popups;
        return std::nullopt;
    }
    nimbrel::MaybeError remove_menu() override {
        // Counts attempts, unlike `icons_set` and `menus_set`: the increment comes before the
        // failure check. After a failure `has_menu` stays true.
        ++menu_removals;
        if (fail) return std::string("menu removal failed");
        has_menu = false;
        return std::nullopt;
    }

    nimbrel::TrayIconSpec spec;
    int menu_removals = 0;
    int icons_set = 0;
    int menus_set = 0;
    int menu_popups = 0;
    // Starts true even if the spec came with an empty menu; only a successful remove_menu clears
    // it.
    bool has_menu = true;
    // Affects remove_menu only; icon and menu changes have their own flags below.
    bool fail = false;
    bool fail_icon = false;
    bool fail_menu = false;
};

// Icons by id; a second icon with the same id is refused.
class FakeTrayFacility : public nimbrel::TrayFacility {
  public:
    nimbrel::MaybeError create_icon(nimbrel::TrayIconSpec spec) override;
    nimbrel::TrayIconHandle* icon(std::string_view id) override;
    bool available() const override { return has_tray; }
    // Keeps a single handler; a later registration replaces the earlier one.
    void on_availability_changed(std::function<void(bool)> handler) override {
        availability_handler = std::move(handler);
    }
    // A tray host appears or goes away.
    void set_available(bool available) {
        // Set before the handler runs, so a handler that asks available() gets the new answer. The
        // handler is called even if the value is the same as before.
        has_tray = available;
        if (availability_handler) availability_handler(available);
    }
    // A PNG signature gives `decoded` (or `decode_error`); anything else the decoder's error.
    nimbrel::DecodedImage decode_png(const std::vector<uint8_t>& bytes) const override;

    // The transparent comparator lets icon() search with a string_view without building a string.
    std::map<std::string, std::unique_ptr<FakeTrayIcon>, std::less<>> icons;
    bool has_tray = true;
    std::function<void(bool)> availability_handler;
    nimbrel::Icon decoded;
    std::optional<std::string> decode_error;
};

// The test's thread is the main thread while `on_main`; posted tasks wait in `queue` until the
// test runs them; a closed hand-off refuses.
class FakeMainThread : public nimbrel::MainThread {
  public:
    // A plain flag, not a comparison of thread ids, so a test can act as another thread without
    // starting one.
    bool is_current() const override { return on_main; }
    bool post(std::function<void()> task) override {
        // A refused task is dropped, not queued, and the caller learns of it only from the false
        // result.
        if (closed) return false;
        queue.push_back(std::move(task));
        return true;
    }
    // Takes the whole queue before running it, so a task may post another without changing the
    // vector being walked. If one queued task posts a second, this call runs the first and leaves
    // the second for the next call.
    void run_queued() {
        auto tasks = std::move(queue);
        // A moved-from vector has no guaranteed content; clearing it makes sure the queue starts
        // empty.
        queue.clear();
        for (auto& task : tasks) task();
    }

    bool on_main = true;
    bool closed = false;
    std::vector<std::function<void()>> queue;
};

// One delivered event. The payload type keeps keys in the order they were inserted, so written
// text can be compared with that order.
struct Emitted {
    std::string label;
    std::string event;
    nlohmann::ordered_json payload;
};

struct Evaluated {
    std::string label;
    std::string script;
};

// An application with its data folder in a temporary directory of the test (or none).
class FakeApp : public nimbrel::AppHandle {
  public:
    explicit FakeApp(std::optional<std::filesystem::path> data_dir)
        : data_dir_(std::move(data_dir)) {}

    // Adding a label again replaces its window, and references to the earlier one become invalid.
    // Windows added here do not appear in `created_windows`, which lists only those made through
    // create_window.
    FakeWindow& add_window(const std::string& label) {
        auto& slot = windows_[label];
        slot = std::make_unique<FakeWindow>(label);
        return *slot;
    }
    // Goes through create_icon with the id "main". On a second call that is refused, the result is
    // ignored, and the icon already there is returned.
    FakeTrayIcon& add_tray_icon() {
        (void)tray_.create_icon({"main", "", {}, {}, nullptr, nullptr});
        return *tray_.icons.at("main");
    }

    // The map has the default comparator, so the label is turned into a string for the search. An
    // unknown label gives nullptr, which emit_to and eval report as an error.
    nimbrel::WindowHandle* get_window(std::string_view label) override {
        const auto it = windows_.find(std::string(label));
        return it == windows_.end() ? nullptr : it->second.get();
    }
    std::vector<std::string> window_labels() const override;
    // Adds a window, unless `refuse_windows` or the label is taken.
    nimbrel::MaybeError create_window(const nimbrel::WindowConfig& config) override;
    nimbrel::MonitorQuery monitor_from_point(int32_t x, int32_t y) override {
        // The point is recorded but does not affect the answer, which is whatever the test put in
        // `monitor_at_point`.
        monitor_queries.push_back({x, y});
        return monitor_at_point;
    }
    nimbrel::MonitorQuery primary_monitor() override { return primary; }
    nimbrel::TrayFacility& tray() override { return tray_; }
    nimbrel::MainThread& main_thread() override { return main_thread_; }
    std::optional<std::filesystem::path> app_data_dir() const override {
        // Counts inside a const method, which is why the counter is mutable.
        ++data_dir_reads;
        return data_dir_;
    }
    nimbrel::MaybeError emit_to(std::string_view label, const std::string& event,
                                const nlohmann::ordered_json& payload) override;
    nimbrel::MaybeError eval(std::string_view label, const std::string& script) override;
    // Only notes the code and returns, so unlike a real exit the calling code carries on.
    void exit(int code) override { exit_codes.push_back(code); }
    void offer_restart(const std::string& text) override { restart_offers.push_back(text); }
    // Pool tasks wait in `pool` until the test runs them.
    void spawn(std::function<void()> task) override { pool.push_back(std::move(task)); }
    // Shares one list with spawn, so tasks of both kinds run in the order they were handed over.
    void spawn_blocking(std::function<void()> task) override { pool.push_back(std::move(task)); }
    // Empties the pool before running, as run_queued does: tasks spawned meanwhile wait for the
    // next call.
    void run_pool() {
        auto tasks = std::move(pool);
        pool.clear();
        for (auto& task : tasks) task();
    }

    // The events of this name sent so far, in order.
    std::vector<Emitted> emitted_of(std::string_view event) const;

    std::vector<std::function<void()>> pool;
    std::vector<Emitted> emitted;
    std::vector<Evaluated> evaluated;
    std::vector<int> exit_codes;
    std::vector<std::string> restart_offers;
    mutable int data_dir_reads = 0;  // one for every diagnostic written
    std::vector<std::string> created_windows;
    std::vector<std::string> unreachable;  // windows whose page takes no event
    bool refuse_windows = false;
    std::vector<std::pair<int32_t, int32_t>> monitor_queries;
    // By default both monitor queries answer that there is no monitor.
    nimbrel::MonitorQuery monitor_at_point = std::optional<nimbrel::Monitor>{};
    nimbrel::MonitorQuery primary = std::optional<nimbrel::Monitor>{};
    FakeMainThread main_thread_;
    FakeTrayFacility tray_;

  private:
    // No value stands for a system on which no data folder can be found.
    std::optional<std::filesystem::path> data_dir_;
    std::map<std::string, std::unique_ptr<FakeWindow>> windows_;
};

// Toasts kept as requests; a set error fails every call of that kind.
class FakeToaster : public notify::Toaster {
  public:
    nimbrel::MaybeError show(notify::ToastRequest request) override {
        // The error is checked first, so `shown` holds accepted toasts only; remove and clear keep
        // the same order.
        if (show_error) return show_error;
        shown.push_back(std::move(request));
        return std::nullopt;
    }
    nimbrel::MaybeError remove(std::string_view tag, std::string_view group) override {
        if (remove_error) return remove_error;
        removed.emplace_back(std::string(tag) + "/" + std::string(group));
        return std::nullopt;
    }
    nimbrel::MaybeError clear() override {
        if (clear_error) return clear_error;
        ++clears;
        return std::nullopt;
    }

    std::vector<notify::ToastRequest> shown;
    std::vector<std::string> removed;  // "tag/group"
    int clears = 0;
    // Empty means success. Each error stays in force until the test resets it.
    nimbrel::MaybeError show_error;
    nimbrel::MaybeError remove_error;
    nimbrel::MaybeError clear_error;
};

// Records what it is asked to play; files whose name is in `playable` play.
class FakeSoundPlayer : public notify::SoundPlayer {
  public:
    bool play_file(const std::filesystem::path& path, Codec codec) override {
        // Written down before the result is known, so files that fail to play are listed too. Only
        // the file name is kept: /a/ding.mp3 with the Mp3 codec becomes "mp3:ding.mp3", and any
        // other codec gets "other:".
        played.push_back((codec == Codec::Mp3 ? "mp3:" : "other:") + path.filename().string());
        return std::find(playable.begin(), playable.end(), path.filename().string()) !=
               playable.end();
    }
    bool beep() override {
        played.emplace_back("beep");
        return beep_plays;
    }
    notify::ProcessOutcome fallback_beep() override {
        played.emplace_back("fallback");
        return fallback;
    }
    // Notes the length without waiting, so tests do not slow down. Pauses have their own list, so
    // their place among the sounds in `played` is not kept.
    void pause(std::chrono::milliseconds length) override { pauses.push_back(length); }

    // Empty at first, so play_file fails for every file until a test adds its name.
    std::vector<std::string> playable;
    bool beep_plays = true;
    notify::ProcessOutcome fallback = 0;
    std::vector<std::string> played;
    std::vector<std::chrono::milliseconds> pauses;
};

class FakeSpeaker : public notify::Speaker {
  public:
    notify::ProcessOutcome speak(const std::string& text) override {
        // Kept whatever `outcome` says, so text whose speaking fails is recorded as well.
        spoken.push_back(text);
        return outcome;
    }

    notify::ProcessOutcome outcome = 0;
    std::vector<std::string> spoken;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Lines of a text file, without their line feeds.
std::vector<std::string> read_lines(const std::filesystem::path& file);

}  // namespace velmora::testing
