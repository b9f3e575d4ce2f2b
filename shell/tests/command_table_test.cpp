// The one table of commands, as the fuzz dictionary, the README and the web client read it, and
// the events and status labels the web client shares with the shell.
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/titlebar_color.h"
#include "fakes.h"
#include "images/platform.h"
#include "nimbrel/base/events.h"
#include "notify/toasts.h"
#include "tray/status_report.h"
#include "tray/tray_menu.h"

namespace velmora::app {
namespace {

// Fills the caption slot that the table needs to be built. Its answers are all failures or
// unknowns, which is enough because the tests here read the rows and run no command.
class NoCaption : public core::CaptionColorizer {
  public:
    std::optional<uint32_t> windows_build() override { return std::nullopt; }
    nimbrel::MaybeError attach(core::TitlebarWindow& /*window*/) override { return "none"; }
    int32_t set_attribute(uint32_t /*attribute*/, uint32_t /*value*/) override { return -1; }
};

// Implements three interfaces in one class, so that a single object can fill three slots of
// images::Platform. Each call fails with the text "none".
class NoImages : public images::ImageDownloader,
                 public images::ImageDecoder,
                 public images::ImageClipboard {
  public:
    images::DownloadResult download_image_bytes(std::string_view /*address*/) override {
        return std::string("none");
    }
    images::DecodeResult decode_image_rgba(std::span<const uint8_t> /*data*/) override {
        return std::string("none");
    }
    nimbrel::MaybeError write_image(const images::DecodedImage& /*image*/) override {
        return "none";
    }
};

// The path is relative to the shell's source directory, and binary mode keeps the bytes as they
// are. A file that can't be opened gives an empty string and no error, so callers check for that
// before they search the text.
std::string read_text(const std::string& relative) {
    std::ifstream in(std::string(VELMORA_SHELL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The web client's list of the shell's names and labels.
nlohmann::json web_seam() {
    // Lies outside the shell's directory. If the file is missing, the parser throws on the empty
    // text and the test fails there.
    return nlohmann::json::parse(read_text("../web/core/desktopPort/shellSeam.json"));
}

// Drops the keys and the order and keeps the distinct values; a value that is not a string throws.
std::set<std::string> values_of(const nlohmann::json& record) {
    std::set<std::string> values;
    for (const auto& [key, value] : record.items()) values.insert(value.get<std::string>());
    return values;
}

class CommandTable : public ::testing::Test {
  protected:
    SharedState state_;
    NoCaption caption_;
    testing::FakeToaster toaster_;
    testing::FakeSoundPlayer player_;
    testing::FakeSpeaker speaker_;
    notify::Platform notices_{toaster_, player_, speaker_, {}};
    NoImages images_;
    images::SaveDialogGrant grant_;
    images::Platform pictures_{images_, images_, images_, grant_};
    nimbrel::CommandTable table_ = command_table(state_, Platform{caption_, &notices_, &pictures_});
};

TEST_F(CommandTable, NamesAreUniqueAndEveryRowNamesItsWindows) {
    std::set<std::string> names;
    for (const auto& row : table_) {
        // insert() reports false in `second` when the name is already there, which names the
        // duplicate row.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_FALSE(row.windows.empty()) << row.name;
    }
    // Has to be changed together with the table whenever a command is added or removed.
    EXPECT_EQ(names.size(), 19u);
}

TEST_F(CommandTable, TheFuzzDictionaryHasEveryArgumentKey) {
    const std::string dictionary = read_text("fuzz/commands.dict");
    ASSERT_FALSE(dictionary.empty());
    for (const auto& row : table_) {
        for (const auto& key : row.arguments) {
            // The dictionary holds each key as a quoted token with escaped quotes inside, so the
            // key url is searched as `"\"url\""`.
            EXPECT_NE(dictionary.find("\"\\\"" + key + "\\\"\""), std::string::npos)
                << row.name << " " << key;
        }
    }
}

TEST_F(CommandTable, TheReadmeListsEveryCommandWithItsWindows) {
    const std::string readme = read_text("README.md");
    ASSERT_FALSE(readme.empty());
    for (const auto& row : table_) {
        // Builds the start of a README table row. A command "both" for "main" and "popup" gives `|
        // "both" | "main", "popup" |`, so the README must list the windows in the row's own order.
        std::string line = "| \"" + row.name + "\" |";
        for (size_t i = 0; i < row.windows.size(); ++i) {
            line += (i == 0 ? " \"" : ", \"") + row.windows[i] + "\"";
        }
        line += " |";
        EXPECT_NE(readme.find(line), std::string::npos) << line;
    }
}

TEST_F(CommandTable, TheWebClientNamesEveryCommandAndNoOther) {
    std::set<std::string> names;
    for (const auto& row : table_) names.insert(row.name);
    // Comparing whole sets fails both for a command the web client lacks and for one that only it
    // knows.
    EXPECT_EQ(values_of(web_seam().at("commands")), names);
}

TEST(WebSeam, TheWebClientHearsTheShellsEventsByTheirNames) {
    // The keys are the web client's names and the values the shell's constants. Whole maps are
    // compared below, so an entry present on one side only fails as well.
    const std::map<std::string, std::string> events = {
        {"windowResized", nimbrel::kResizedEvent},
        {"windowCloseRequested", nimbrel::kCloseRequestedEvent},
        {"downloadFinished", nimbrel::kDownloadFinishedEvent},
        {"notificationOpen", notify::kOpenConversationEvent},
        {"trayStatusChangeRequested", tray::kStatusChangeRequestedEvent},
        {"agentStatus", tray::kAgentStatusEvent},
    };
    const std::map<std::string, std::string> page_events = {
        {"titlebarMode", core::kTitlebarModeEvent},
    };
    const std::map<std::string, std::string> page_functions = {
        {"renderTrayState", tray::kRenderTrayStateFunction},
    };
    const auto seam = web_seam();
    EXPECT_EQ(seam.at("events").get<decltype(events)>(), events);
    EXPECT_EQ(seam.at("pageEvents").get<decltype(page_events)>(), page_events);
    EXPECT_EQ(seam.at("pageFunctions").get<decltype(page_functions)>(), page_functions);
}

TEST(WebSeam, TheWebClientShowsTheShellsStatusLabels) {
    std::map<std::string, std::string> labels;
    // The statuses are listed by hand, so a new one must be added here to be compared with the web
    // client's labels.
    for (const auto status : {tray::AgentStatus::Online, tray::AgentStatus::Busy,
                              tray::AgentStatus::Away, tray::AgentStatus::Offline}) {
        labels.emplace(tray::status_name(status), tray::status_label(status));
    }
    EXPECT_EQ(web_seam().at("statusLabels").get<decltype(labels)>(), labels);
}

}  // namespace
}  // namespace velmora::app
