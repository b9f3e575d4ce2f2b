#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nimbrel/base/app_handle.h"

namespace velmora::testing {

// A window that records the operations asked of it; each can be made to fail.
class FakeWindow : public nimbrel::WindowHandle {
  public:
    explicit FakeWindow(std::string label) : label_(std::move(label)) {}

    std::string label() const override { return label_; }
    nimbrel::MaybeError show() override { return record("show"); }
    nimbrel::MaybeError hide() override { return record("hide"); }
    nimbrel::MaybeError unminimize() override { return record("unminimize"); }
    nimbrel::MaybeError set_focus() override { return record("set_focus"); }
    nimbrel::MaybeError set_background_color(uint8_t red, uint8_t green, uint8_t blue,
                                             uint8_t alpha) override {
        background = {red, green, blue, alpha};
        return record("set_background_color");
    }
    nimbrel::MaybeBool is_decorated() override {
        if (fail_everything) return std::string("is_decorated failed");
        return decorated;
    }
    nimbrel::MaybeError set_decorations(bool on) override {
        auto error = record(on ? "decorations on" : "decorations off");
        if (!error) decorated = on;
        return error;
    }

    std::vector<std::string> calls;
    bool fail_everything = false;
    bool decorated = true;
    std::array<uint8_t, 4> background{};

  private:
    nimbrel::MaybeError record(const std::string& operation) {
        calls.push_back(operation);
        if (fail_everything) return operation + " failed";
        return std::nullopt;
    }

    std::string label_;
};

class FakeTrayIcon : public nimbrel::TrayIconHandle {
  public:
    nimbrel::MaybeError remove_menu() override {
        ++menu_removals;
        if (fail) return std::string("menu removal failed");
        has_menu = false;
        return std::nullopt;
    }

    int menu_removals = 0;
    bool has_menu = true;
    bool fail = false;
};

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

    FakeWindow& add_window(const std::string& label) {
        auto& slot = windows_[label];
        slot = std::make_unique<FakeWindow>(label);
        return *slot;
    }
    FakeTrayIcon& add_tray_icon() {
        tray_icon_ = std::make_unique<FakeTrayIcon>();
        return *tray_icon_;
    }

    nimbrel::WindowHandle* get_window(std::string_view label) override {
        const auto it = windows_.find(std::string(label));
        return it == windows_.end() ? nullptr : it->second.get();
    }
    nimbrel::TrayIconHandle* tray_by_id(std::string_view id) override {
        return id == "main" ? tray_icon_.get() : nullptr;
    }
    std::optional<std::filesystem::path> app_data_dir() const override {
        ++data_dir_reads;
        return data_dir_;
    }
    nimbrel::MaybeError emit_to(std::string_view label, const std::string& event,
                                const nlohmann::ordered_json& payload) override;
    nimbrel::MaybeError eval(std::string_view label, const std::string& script) override;
    void exit(int code) override { exit_codes.push_back(code); }

    std::vector<Emitted> emitted;
    std::vector<Evaluated> evaluated;
    std::vector<int> exit_codes;
    mutable int data_dir_reads = 0;  // one for every diagnostic written

  private:
    std::optional<std::filesystem::path> data_dir_;
    std::map<std::string, std::unique_ptr<FakeWindow>> windows_;
    std::unique_ptr<FakeTrayIcon> tray_icon_;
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
