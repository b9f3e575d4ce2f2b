// The updater: asks the configured endpoint for a release newer than the running version,
// downloads its package (the program's executable) with progress callbacks, checks the package's
// minisign signature against the configured key and installs it by replacing the executable
// atomically. Relaunching is the page's choice (the process plug-in's restart).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app.h"
#include "nimbrel/base/update_release.h"
#include "plugins.h"
#include "update_transfer.h"

namespace nimbrel::plugins {

namespace {

constexpr std::string_view kPlatform = "linux-x86_64";
// The most bytes a package download may take: 536,870,912. The manifest fetched by check has its
// own limit.
constexpr qint64 kPackageLimit = qint64{512} * 1024 * 1024;
constexpr uint64_t kDefaultTimeoutMs = 30'000;
constexpr uint64_t kLongestTimeoutMs = 600'000;

// Reads errno when called, so call it straight after the failed system call, before anything else
// can overwrite the value.
std::string system_error(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Writes the package beside the executable and renames it over it: a start at any moment finds
// either the old program or the new one, whole.
MaybeError replace_executable(const std::string& target, const QByteArray& package) {
    // Besides proving that the target exists, this supplies the mode that the new file must take
    // over.
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) return system_error("the program " + target);
    const auto folder = std::filesystem::path(target).parent_path().string();
    // Creating the temporary file and renaming it both need write permission on the folder, not on
    // the executable itself.
    if (::access(folder.c_str(), W_OK) != 0) {
        return "the program's folder " + folder +
               " is not writable: update it with the system's package manager";
    }
    // The same folder means the same file system, without which rename fails instead of replacing
    // atomically. mkstemp overwrites the six X's in this string, so the rename and unlink below
    // use the real name.
    std::string temporary =
        folder + "/." + std::filesystem::path(target).filename().string() + ".update-XXXXXX";
    const int file = ::mkstemp(temporary.data());
    if (file < 0) return system_error("the update could not be written in " + folder);
    const char* data = package.constData();
    auto left = static_cast<size_t>(package.size());
    bool written = true;
    // One write may take only part of the data: if 4 of 10 bytes go out, the pointer moves on by 4
    // and 6 are left. An interrupted write is repeated from the same place; any other failure ends
    // the loop.
    while (written && left > 0) {
        const auto count = ::write(file, data, left);
        if (count < 0 && errno == EINTR) continue;
        written = count > 0;
        if (written) {
            data += count;
            left -= static_cast<size_t>(count);
        }
    }
    MaybeError error;
    // mkstemp creates the file for its owner alone and not executable, so the old program's
    // permission bits are copied; the mask drops the file type, turning 0100755 into 0755. The
    // fsync comes before the rename so that the program's name does not reach a file whose
    // contents are not yet on disk.
    if (!written || ::fchmod(file, info.st_mode & 07777) != 0 || ::fsync(file) != 0) {
        // The message is built before close and unlink, which may change errno.
        error = system_error("the update could not be written in " + folder);
    }
    ::close(file);
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = system_error("the update could not replace " + target);
    }
    // Whether the write or the rename failed, the target is still the old program; only the
    // temporary file has to go.
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself reaches the disk with its folder.
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // By now the replacement has taken place, so failing to open the folder is not reported as a
    // failed update.
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return std::nullopt;
}

// Holds the state that links the calls: check stores an offer under a new rid, download fetches
// and verifies that offer's package into ready_, and install writes it out. Download and install
// are refused unless the page passes the matching rid. The verification worker gets copies and
// returns its result to the main thread, where the state changes.
class Updater : public Plugin {
  public:
    std::string name() const override { return "updater"; }

    void initialize(App& app) override {
        const auto& config = app.context().config;
        current_version_ = config.version;
        executable_ = QCoreApplication::applicationFilePath().toStdString();
        // Without an updater section the key stays empty, and check then answers null.
        if (!config.plugins.contains("updater")) return;
        const auto& settings = config.plugins["updater"];
        const auto endpoints = settings.value("endpoints", nlohmann::json::array());
        // Only the first endpoint is used. A list that is empty, is no array or starts with
        // something other than a string leaves endpoint_ empty, which check rejects once a key is
        // set.
        if (endpoints.is_array() && !endpoints.empty() && endpoints[0].is_string()) {
            endpoint_ = QUrl(QString::fromStdString(endpoints[0].get<std::string>()));
        }
        pubkey_ = settings.value("pubkey", std::string());
    }

    void on_exit(App& /*app*/) override { network_.reset(); }

    // Returns false only for an unknown operation. True means the call was taken on; its answer
    // may come later through the shared responder, and may be a rejection.
    bool handle(App& app, std::string_view operation, Invoke& call) override {
        if (operation == "check") {
            check(call);
        } else if (operation == "download") {
            download(app, call, [responder = call.responder] { responder->resolve(nullptr); });
        } else if (operation == "install") {
            install(read_arg<uint64_t>(args_of(call), "rid"), *call.responder);
        } else if (operation == "download_and_install") {
            const auto rid = read_arg<uint64_t>(args_of(call), "rid");
            // Here install gives the call its answer, so nothing is resolved between the download
            // and the replacement.
            download(app, call,
                     [this, rid, responder = call.responder] { install(rid, *responder); });
        } else {
            return false;
        }
        return true;
    }

  private:
    struct Offer {
        uint64_t rid = 0;
        updates::Release release;
        QUrl package_url;
    };

    QNetworkAccessManager& network() {
        if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
        return *network_;
    }

    static int timeout_of(const Invoke& call) {
        const auto timeout = read_arg<std::optional<uint64_t>>(args_of(call), "timeout");
        // A missing timeout becomes 30,000 ms, 0 becomes 1 and 900,000 becomes 600,000. The upper
        // bound also keeps the value within int.
        return static_cast<int>(
            std::clamp<uint64_t>(timeout.value_or(kDefaultTimeoutMs), 1, kLongestTimeoutMs));
    }

    void check(Invoke& call) {
        const int timeout = timeout_of(call);
        // Without a key no package could be trusted: updates are off, so there is none to offer.
        if (pubkey_.empty()) {
            call.responder->resolve(nullptr);
            return;
        }
        if (endpoint_.isEmpty()) {
            call.responder->reject("no update endpoint is configured");
            return;
        }
        // The handler runs after this method has returned, so it holds the shared responder and
        // not the reference to call.
        auto responder = call.responder;
        UpdateTransfer::Handlers handlers;
        handlers.done = [this, responder](std::optional<QByteArray> body, const QString& reason) {
            if (!body) {
                responder->reject("update check failed: " + reason.toStdString());
                return;
            }
            offered(std::string_view(body->constData(), static_cast<size_t>(body->size())),
                    *responder);
        };
        UpdateTransfer::start(network(), endpoint_, updates::kManifestLimit, timeout,
                              std::move(handlers));
    }

    // Answers the release when it is newer than the running program, else null.
    void offered(std::string_view manifest, Responder& responder) {
        auto parsed = updates::parse_manifest(manifest, kPlatform);
        if (const auto* error = std::get_if<std::string>(&parsed)) {
            responder.reject("update check failed: " + *error);
            return;
        }
        auto& release = std::get<updates::Release>(parsed);
        // Versions that cannot be compared count as equal, so they yield null just as a release
        // identical to the running version does.
        if (updates::compare_versions(release.version, current_version_).value_or(0) <= 0) {
            responder.resolve(nullptr);
            return;
        }
        // The first rid is 1, and each new offer replaces the one before, whose rid download then
        // refuses. A relative package address is resolved against the endpoint: "app-2" beside
        // "/releases/latest.json" becomes "/releases/app-2".
        offer_ = Offer{++offers_, release,
                       endpoint_.resolved(QUrl(QString::fromStdString(release.url)))};
        // A package already verified for an earlier offer must not remain installable once a new
        // one is out.
        ready_.reset();
        responder.resolve(nlohmann::ordered_json{{"rid", offer_->rid},
                                                 {"currentVersion", current_version_},
                                                 {"version", release.version},
                                                 {"date", release.date},
                                                 {"body", release.notes}});
    }

    // on_ready runs on the main thread, and only after the package has been verified and stored;
    // every earlier failure rejects the call here or in verify instead.
    void download(App& app, Invoke& call, std::function<void()> on_ready) {
        const auto args = args_of(call);
        const auto rid = read_arg<uint64_t>(args, "rid");
        const auto on_event = read_arg<std::optional<uint64_t>>(args, "onEvent");
        const int timeout = timeout_of(call);
        auto responder = call.responder;
        if (!offer_ || offer_->rid != rid) {
            responder->reject("no such update: check for updates again");
            return;
        }
        if (downloading_) {
            responder->reject("the update is already downloading");
            return;
        }
        // Stays set through verification as well, so a second download is refused until the first
        // has failed or its package has been checked.
        downloading_ = true;
        const auto send = [responder, on_event](const char* event, nlohmann::ordered_json data) {
            if (!on_event) return;
            responder->callback(*on_event, {{"event", event}, {"data", std::move(data)}});
        };
        UpdateTransfer::Handlers handlers;
        handlers.started = [send](std::optional<qint64> length) {
            send("Started",
                 {{"contentLength", length ? nlohmann::ordered_json(*length) : nullptr}});
        };
        handlers.progress = [send](qint64 piece) { send("Progress", {{"chunkLength", piece}}); };
        // The offer is copied because another check may replace offer_ during the transfer; the
        // package must be verified against the release it was fetched for.
        handlers.done = [this, &app, send, responder, offer = *offer_,
                         on_ready = std::move(on_ready)](std::optional<QByteArray> body,
                                                         const QString& reason) mutable {
            if (!body) {
                downloading_ = false;
                responder->reject("update download failed: " + reason.toStdString());
                return;
            }
            // Finished tells the page that the bytes have arrived. Verification follows, so the
            // call can still be rejected after this event.
            send("Finished", nlohmann::ordered_json::object());
            verify(app, std::move(offer), std::move(*body), responder, std::move(on_ready));
        };
        UpdateTransfer::start(network(), offer_->package_url, kPackageLimit, timeout,
                              std::move(handlers));
    }

    // Hashing a whole program takes a moment: off the main thread.
    void verify(App& app, Offer offer, QByteArray package, std::shared_ptr<Responder> responder,
                std::function<void()> on_ready) {
        auto gate = app.main_thread_gate();
        app.spawn([this, gate, key = pubkey_, offer = std::move(offer),
                   package = std::move(package), responder = std::move(responder),
                   on_ready = std::move(on_ready)]() mutable {
            auto error = updates::verify_package(
                key, offer.release,
                std::string_view(package.constData(), static_cast<size_t>(package.size())));
            // ready_, downloading_ and the responder are used on the main thread, so the result
            // goes back there first.
            run_on_main(*gate, [this, rid = offer.rid, error = std::move(error),
                                package = std::move(package), responder,
                                on_ready = std::move(on_ready)]() mutable {
                downloading_ = false;
                if (error) {
                    responder->reject(*error);
                    return;
                }
                // Must be stored before on_ready, since install looks for the package here under
                // the same rid.
                ready_ = std::make_pair(rid, std::move(package));
                on_ready();
            });
        });
    }

    void install(uint64_t rid, Responder& responder) {
        if (!ready_ || ready_->first != rid) {
            responder.reject("the update has not been downloaded");
            return;
        }
        // A failed replacement leaves ready_ in place, so install can be called again without
        // another download.
        if (auto error = replace_executable(executable_, ready_->second)) {
            responder.reject("update install failed: " + *error);
            return;
        }
        // After a successful install this rid is spent: downloading or installing again needs a
        // new check.
        ready_.reset();
        offer_.reset();
        responder.resolve(nullptr);
    }

    std::string current_version_;
    std::string executable_;
    QUrl endpoint_;
    std::string pubkey_;
    std::unique_ptr<QNetworkAccessManager> network_;
    // The last rid given out. It is not reset with the offer, so old rids are not reused.
    uint64_t offers_ = 0;
    std::optional<Offer> offer_;
    bool downloading_ = false;
    // The verified package of that offer.
    std::optional<std::pair<uint64_t, QByteArray>> ready_;
};

}  // namespace

std::unique_ptr<Plugin> updater() {
    return std::make_unique<Updater>();
}

}  // namespace nimbrel::plugins
