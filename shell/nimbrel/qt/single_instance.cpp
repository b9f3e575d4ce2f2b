// Single instance: a start first tries to hand over to a running instance, before any web
// profile exists, so two processes never share the profile. The socket and its lock file live
// in XDG_RUNTIME_DIR (or carry the user id in their name); a stale socket after a crash is
// removed under the lock before listening again.
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <cstdio>

#include "app.h"
#include "nimbrel/base/app_paths.h"
#include "nimbrel/base/json_text.h"
#include "plugins.h"

namespace nimbrel::plugins {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kLockAttempts = 40;
constexpr int kLockWaitMs = 250;
constexpr qint64 kMaxMessageBytes = qint64{64} * 1024;

// The kernel supplies the peer's user id, so the other side cannot state it itself. A failed query
// counts as another user.
bool peer_is_same_user(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::getuid();
}

// The start that gets the lock becomes the listening instance; a later start connects, sends one
// JSON line and ends. In the listening instance the line goes from accept() to deliver() and on to
// the callback.
class SingleInstance : public Plugin {
  public:
    explicit SingleInstance(SingleInstanceCallback callback) : callback_(std::move(callback)) {}

    std::string name() const override { return "single-instance"; }

    void initialize(App& app) override {
        const auto base =
            single_instance_base(process_env(), app.context().config.identifier, ::getuid());
        socket_path_ = QString::fromStdString(base.string() + ".sock");
        lock_ = std::make_unique<QLockFile>(QString::fromStdString(base.string() + ".lock"));
        lock_->setStaleLockTime(0);  // stale only when its process is gone
        // Each round tries the socket again before the lock, because the lock's holder may have
        // begun to listen meanwhile. Forty rounds of 250 ms make up to 10 seconds of waiting for
        // the lock, with the connection attempts on top.
        for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
            if (hand_over()) {
                app.end_during_initialization(0);
                return;
            }
            if (lock_->tryLock(kLockWaitMs)) {
                // The lock stays held in lock_ after this, so no other start can come here and
                // remove the live socket.
                listen(app);
                return;
            }
        }
        std::fprintf(stderr, "single instance: another start holds %s and does not answer\n",
                     qPrintable(lock_->fileName()));
        app.end_during_initialization(1);
    }

  private:
    // The result tells whether a connection was made; the waits for writing and for the answer do
    // not change it. The blocking waits need no running event loop.
    bool hand_over() const {
        QLocalSocket socket;
        socket.connectToServer(socket_path_);
        if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
        QStringList arguments = QCoreApplication::arguments();
        nlohmann::json message = {{"args", nlohmann::json::array()},
                                  {"cwd", QDir::currentPath().toStdString()}};
        for (const auto& argument : arguments) message["args"].push_back(argument.toStdString());
        // The newline ends the message: accept() leaves the data in the socket until a whole line
        // is there.
        socket.write(QByteArray::fromStdString(to_json_text(message) + "\n"));
        socket.waitForBytesWritten(kAnswerTimeoutMs);
        socket.waitForReadyRead(kAnswerTimeoutMs);
        return true;
    }

    void listen(App& app) {
        QLocalServer::removeServer(socket_path_);
        server_ = std::make_unique<QLocalServer>();
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_->listen(socket_path_)) {
            std::fprintf(stderr, "single instance: cannot listen on %s: %s\n",
                         qPrintable(socket_path_), qPrintable(server_->errorString()));
            return;
        }
        // One signal may stand for several waiting connections, hence the loop. With app as
        // context the connection ends when app is destroyed.
        QObject::connect(server_.get(), &QLocalServer::newConnection, &app, [this, &app] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) accept(app, socket);
        });
    }

    void accept(App& app, QLocalSocket* socket) {
        // Connected before the user check because abort() also emits disconnected, so a refused
        // socket is freed by the same path.
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peer_is_same_user(*socket)) {
            socket->abort();
            return;
        }
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, &app, socket] {
            // More than 65,536 waiting bytes drop the connection, whether or not they hold a full
            // line.
            if (socket->bytesAvailable() > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine(kMaxMessageBytes);
            // The answer goes out before the callback runs, so the second start does not wait for
            // whatever the callback does. The line is already a copy and no longer needs the
            // socket.
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            deliver(app, line.toStdString());
        });
    }

    // The callback runs even for a line that is not valid JSON, then with no arguments and an
    // empty directory. Entries that are not strings are skipped: ["app", 5, "x"] arrives as "app"
    // and "x".
    void deliver(App& app, const std::string& line) {
        std::vector<std::string> arguments;
        std::string working_directory;
        if (const auto message = parse_json_text(line); message && message->is_object()) {
            if (const auto it = message->find("args"); it != message->end() && it->is_array()) {
                for (const auto& argument : *it) {
                    if (argument.is_string()) arguments.push_back(argument.get<std::string>());
                }
            }
            if (const auto it = message->find("cwd"); it != message->end() && it->is_string()) {
                working_directory = it->get<std::string>();
            }
        }
        if (callback_) callback_(app, arguments, working_directory);
    }

    SingleInstanceCallback callback_;
    QString socket_path_;
    std::unique_ptr<QLockFile> lock_;
    // Declared after lock_ and so destroyed before it: the socket is closed while the lock still
    // keeps other starts from listening on the same path.
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace

std::unique_ptr<Plugin> single_instance(SingleInstanceCallback callback) {
    return std::make_unique<SingleInstance>(std::move(callback));
}

}  // namespace nimbrel::plugins
