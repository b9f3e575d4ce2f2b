/*
 * Turns the two image commands into background jobs that answer later. A handler reads its
 * arguments, and for saving also checks the path, on the calling thread; the spawned job then
 * downloads the image and decodes it. Copying passes the decoded pixels on to the main thread for
 * the clipboard, while saving writes the downloaded bytes unchanged and uses decoding purely as
 * proof. The jobs hold the platform by reference, so it has to outlive them.
 */
#include "commands.h"

#include "core/lifecycle.h"

namespace velmora::images {

namespace {

using nimbrel::Answer;
using nimbrel::CommandCall;
using nimbrel::CommandContext;
using nimbrel::read_arg;

// An empty error means success, which is answered with null.
Answer answer_of(const nimbrel::MaybeError& error) {
    return error ? Answer::error(*error) : Answer::null();
}

// The download and the proof that its bytes are an image within the limits.
std::variant<Bytes, DecodedImage, std::string> download_and_decode(const Platform& platform,
                                                                   const std::string& url,
                                                                   DecodedImage* image) {
    auto downloaded = platform.downloader.download_image_bytes(url);
    if (auto* error = std::get_if<std::string>(&downloaded)) return std::move(*error);
    auto& bytes = std::get<Bytes>(downloaded);
    auto decoded = platform.decoder.decode_image_rgba(bytes);
    if (auto* error = std::get_if<std::string>(&decoded)) return std::move(*error);
    // Saving passes a null image, since it needs the decoder's verdict but not the pixels.
    if (image != nullptr) *image = std::move(std::get<DecodedImage>(decoded));
    // bytes is a reference into the local variant, so without the move the whole download would be
    // copied.
    return std::move(bytes);
}

void copy_to_clipboard(nimbrel::AppHandle& app, const Platform& platform, const std::string& url,
                       const nimbrel::AnswerHandle& answer) {
    // Shared ownership lets the main-thread task keep the pixels alive after this function has
    // returned, without copying them.
    auto image = std::make_shared<DecodedImage>();
    auto outcome = download_and_decode(platform, url, image.get());
    if (auto* error = std::get_if<std::string>(&outcome)) {
        answer.send(Answer::error(*error));
        return;
    }
    // The encoded bytes are no longer needed, so they are released before the pixels wait for the
    // main thread.
    outcome = {};
    const bool handed = nimbrel::run_on_main(app.main_thread(), [&platform, image, answer] {
        answer.send(answer_of(platform.clipboard.write_image(*image)));
    });
    // A task that was not handed over will not send the answer, so it is sent here and the caller
    // is not left waiting.
    if (!handed) answer.send(Answer::error(std::string(kClipboardFailedPrefix) + "程序正在退出"));
}

void save_to_file(const Platform& platform, const std::string& url,
                  const std::filesystem::path& target, const nimbrel::AnswerHandle& answer) {
    const auto outcome = download_and_decode(platform, url, nullptr);
    if (const auto* error = std::get_if<std::string>(&outcome)) {
        answer.send(Answer::error(*error));
        return;
    }
    answer.send(answer_of(write_file_replacing(target, std::get<Bytes>(outcome))));
}

}  // namespace

nimbrel::CommandTable commands(const Platform& platform) {
    nimbrel::AnswerLater copy = [&platform](const CommandContext& context,
                                            const CommandCall& call) {
        auto url = read_arg<std::string>(call.view(), "url");
        // The download blocks, so it runs in a spawned job. The url and the answer handle go into
        // the closure by value because the call's own data may be gone by then.
        context.app.spawn(
            [&app = context.app, &platform, url = std::move(url), answer = call.answer] {
                copy_to_clipboard(app, platform, url, answer);
            });
    };
    nimbrel::AnswerLater save = [&platform](const CommandContext& context,
                                            const CommandCall& call) {
        const auto args = call.view();
        auto url = read_arg<std::string>(args, "url");
        const auto path = read_arg<std::string>(args, "path");
        // Only the path the agent just chose in the shell's own dialog, checked before any
        // download.
        const auto target = save_target(path);
        // The grant is asked about the path that save_target returned, not the raw argument, so
        // that call has to come first.
        if (!target || !platform.save_grant.take(*target)) {
            call.answer.send(Answer::error(kInvalidSavePath));
            return;
        }
        context.app.spawn([&platform, url = std::move(url), target = *target,
                           answer = call.answer] { save_to_file(platform, url, target, answer); });
    };
    return {
        {"copy_image_to_clipboard", {core::kMainWindow}, {"url"}, copy},
        {"save_image_to_path", {core::kMainWindow}, {"url", "path"}, save},
    };
}

}  // namespace velmora::images
