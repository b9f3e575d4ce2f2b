// The two image commands over fake layers: the order of the steps, the texts passed on and the
// file written in place of the old one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "fakes.h"
#include "images/commands.h"
#include "notify_harness.h"

namespace velmora::images {
namespace {

using testing::RecordingAnswers;

class FakeDownloader : public ImageDownloader {
  public:
    DownloadResult download_image_bytes(std::string_view address) override {
        // The address is kept even when the result is an error, so an empty list proves that no
        // download was tried.
        requested.emplace_back(address);
        return result;
    }
    DownloadResult result = Bytes{'G', 'I', 'F'};
    std::vector<std::string> requested;
};

class FakeDecoder : public ImageDecoder {
  public:
    // The bytes are ignored: a test sets the outcome, whatever the downloader handed over.
    DecodeResult decode_image_rgba(std::span<const uint8_t> /*data*/) override { return result; }
    DecodeResult result = DecodedImage{1, 1, {1, 2, 3, 255}};
};

class FakeClipboard : public ImageClipboard {
  public:
    nimbrel::MaybeError write_image(const DecodedImage& image) override {
        // Recorded before the error is returned, so a failing write still counts as an attempt.
        written.push_back(image.rgba);
        return error;
    }
    nimbrel::MaybeError error;
    std::vector<Bytes> written;
};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the raw bytes to the end; a file that can't be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

class ImageCommands : public ::testing::Test {
  protected:
    ImageCommands() : app_(temp_.path()) { main_ = &app_.add_window("main"); }

    // Runs one command to its end and returns its single answer. The texts in angle brackets stand
    // for a command that wasn't found or a wrong number of answers, so a comparison fails with a
    // readable reason.
    std::string call(const std::string& command, const nlohmann::json& args) {
        auto responder = std::make_shared<RecordingAnswers>();
        nimbrel::Invoke invoke{command, args, false, *main_, responder};
        if (!dispatcher_.run(app_, invoke)) return "<not found>";
        // The pool runs first, so whatever its work posts to the main thread is still run within
        // this call.
        app_.run_pool();
        app_.main_thread_.run_queued();
        if (responder->answers.size() != 1)
            return "<answered " + std::to_string(responder->answers.size()) + ">";
        return responder->answers[0];
    }

    // Members are built in this order: the app needs the folder's path, the platform refers to the
    // fakes and the grant, and the dispatcher's commands take the platform. Moving one above what
    // it uses would hand over an object not yet built.
    testing::TempDir temp_;
    testing::FakeApp app_;
    testing::FakeWindow* main_ = nullptr;
    FakeDownloader downloader_;
    FakeDecoder decoder_;
    FakeClipboard clipboard_;
    SaveDialogGrant grant_;
    Platform platform_{downloader_, decoder_, clipboard_, grant_};
    nimbrel::CommandDispatcher dispatcher_{commands(platform_), "main", "refused"};
};

TEST_F(ImageCommands, CopyPassesEachStepsTextOnOrWritesThePixels) {
    struct Case {
        DownloadResult download;
        DecodeResult decode;
        nimbrel::MaybeError clipboard;
        std::string answer;
        std::size_t writes;
    };
    const DecodedImage pixel{1, 1, {9, 8, 7, 255}};
    // After the success, each row fails one step later: download, decode, clipboard. Only the last
    // failure reaches the clipboard, so it has one write along with its error.
    const Case cases[] = {
        {Bytes{1}, pixel, std::nullopt, "null", 1},
        {std::string(kUnsafeAddress), pixel, std::nullopt, std::string("!") + kUnsafeAddress, 0},
        {Bytes{1}, std::string("图片格式无法识别：bad"), std::nullopt, "!图片格式无法识别：bad", 0},
        {Bytes{1}, pixel, std::string("系统剪贴板写入失败：busy"), "!系统剪贴板写入失败：busy", 1},
    };
    for (const auto& c : cases) {
        downloader_.result = c.download;
        decoder_.result = c.decode;
        clipboard_.error = c.clipboard;
        // The fakes live through the whole table, so the writes of the previous row have to go.
        clipboard_.written.clear();
        EXPECT_EQ(call("copy_image_to_clipboard", {{"url", " https://cdn.example.com/a.png"}}),
                  c.answer);
        ASSERT_EQ(clipboard_.written.size(), c.writes) << c.answer;
        if (c.writes == 1) {
            EXPECT_EQ(clipboard_.written[0], pixel.rgba);
        }
    }
    // The leading space is still there: the command passes the address on as it came, and trimming
    // is left to the downloader.
    EXPECT_EQ(downloader_.requested.back(), " https://cdn.example.com/a.png");
}

TEST_F(ImageCommands, SaveWritesOnlyTheChosenPathAndKeepsTheOldFileOnFailure) {
    const auto target = temp_.path() / "图.png";
    { std::ofstream(target) << "old"; }
    const auto args = [](const std::string& path) {
        return nlohmann::json{{"url", "https://cdn.example.com/a.gif"}, {"path", path}};
    };
    // Not chosen in the dialog, an empty path, a folder: refused before any download.
    EXPECT_EQ(call("save_image_to_path", args(target.string())), "!保存路径无效");
    // With a grant in place, the next two refusals must come from the path itself.
    grant_.record(target.string());
    EXPECT_EQ(call("save_image_to_path", args("  ")), "!保存路径无效");
    EXPECT_EQ(call("save_image_to_path", args(temp_.path().string() + "/")), "!保存路径无效");
    // Covers all three refusals above, since this list is not cleared between them.
    EXPECT_TRUE(downloader_.requested.empty());

    // Getting the decoder's text shows that the path, once trimmed, matched the grant and the
    // download was made. The old file must survive this failure.
    decoder_.result = std::string("图片格式无法识别：html");
    EXPECT_EQ(call("save_image_to_path", args(" " + target.string() + " ")),
              "!图片格式无法识别：html");
    EXPECT_EQ(read_file(target), "old");

    decoder_.result = DecodedImage{1, 1, {0, 0, 0, 255}};
    // Recorded anew, so this save does not depend on what the failed attempt did to the grant.
    grant_.record(target.string());
    EXPECT_EQ(call("save_image_to_path", args(" " + target.string() + "\u3000")), "null");
    // The file holds the downloaded bytes, not the decoder's pixels; decoding only decides whether
    // they may be saved.
    EXPECT_EQ(read_file(target), "GIF");
    // The grant is used up by that save.
    EXPECT_EQ(call("save_image_to_path", args(target.string())), "!保存路径无效");
    // One entry means the target alone is left, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.path()), {}), 1);
}

TEST(ImageFileWrite, AFailedWriteLeavesNoTemporaryFile) {
    testing::TempDir temp;
    // The parent folder does not exist, so the write has to fail.
    const auto missing = temp.path() / "no-folder" / "a.png";
    const Bytes bytes{1, 2, 3};
    const auto error = write_file_replacing(missing, bytes);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind(kWriteFailedPrefix, 0), 0u) << *error;
    // A folder already stands at the target, so the file can't take its place. It is also the one
    // entry counted below.
    const auto folder_target = temp.path() / "taken";
    std::filesystem::create_directory(folder_target);
    EXPECT_TRUE(write_file_replacing(folder_target, bytes));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
    const auto file = temp.path() / "b.png";
    EXPECT_EQ(write_file_replacing(file, bytes), std::nullopt);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits; what is left is read and write for the owner and read for
    // the rest.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace velmora::images
