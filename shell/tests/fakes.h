#pragma once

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

    std::vector<std::string> calls;
    bool fail_everything = false;

  private:
    nimbrel::MaybeError record(const std::string& operation) {
        calls.push_back(operation);
        if (fail_everything) return operation + " failed";
        return std::nullopt;
    }

    std::string label_;
};

// An application with its data folder in a temporary directory of the test.
class FakeApp : public nimbrel::AppHandle {
  public:
    explicit FakeApp(std::optional<std::filesystem::path> data_dir)
        : data_dir_(std::move(data_dir)) {}

    FakeWindow& add_window(const std::string& label) {
        auto& slot = windows_[label];
        slot = std::make_unique<FakeWindow>(label);
        return *slot;
    }

    nimbrel::WindowHandle* get_window(std::string_view label) override {
        const auto it = windows_.find(std::string(label));
        return it == windows_.end() ? nullptr : it->second.get();
    }

    std::optional<std::filesystem::path> app_data_dir() const override { return data_dir_; }

  private:
    std::optional<std::filesystem::path> data_dir_;
    std::map<std::string, std::unique_ptr<FakeWindow>> windows_;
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
