// The one table of commands, as the fuzz dictionary and the README read it.
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "fakes.h"
#include "images/platform.h"

namespace velmora::app {
namespace {

class NoCaption : public core::CaptionColorizer {
  public:
    std::optional<uint32_t> windows_build() override { return std::nullopt; }
    nimbrel::MaybeError attach(core::TitlebarWindow& /*window*/) override { return "none"; }
    int32_t set_attribute(uint32_t /*attribute*/, uint32_t /*value*/) override { return -1; }
};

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

std::string read_text(const std::string& relative) {
    std::ifstream in(std::string(VELMORA_SHELL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_FALSE(row.windows.empty()) << row.name;
    }
    EXPECT_EQ(names.size(), 19u);
}

TEST_F(CommandTable, TheFuzzDictionaryHasEveryArgumentKey) {
    const std::string dictionary = read_text("fuzz/commands.dict");
    ASSERT_FALSE(dictionary.empty());
    for (const auto& row : table_) {
        for (const auto& key : row.arguments) {
            EXPECT_NE(dictionary.find("\"\\\"" + key + "\\\"\""), std::string::npos)
                << row.name << " " << key;
        }
    }
}

TEST_F(CommandTable, TheReadmeListsEveryCommandWithItsWindows) {
    const std::string readme = read_text("README.md");
    ASSERT_FALSE(readme.empty());
    for (const auto& row : table_) {
        std::string line = "| \"" + row.name + "\" |";
        for (size_t i = 0; i < row.windows.size(); ++i) {
            line += (i == 0 ? " \"" : ", \"") + row.windows[i] + "\"";
        }
        line += " |";
        EXPECT_NE(readme.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace velmora::app
