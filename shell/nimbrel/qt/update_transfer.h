#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace nimbrel {

// Update addresses: https, or plain http to this machine's loopback (a local update host).
bool is_update_url(const QUrl& url);

// One GET of the updater, bounded in size and time, following only redirects to update addresses.
// Exactly one of on_done's arguments is set: the body, or the reason it failed.
class UpdateTransfer : public QObject {
    Q_OBJECT

  public:
    struct Handlers {
        // Once, when the headers are in: the announced length, if any.
        std::function<void(std::optional<qint64>)> started;
        // For each piece of the body as it arrives.
        std::function<void(qint64)> progress;
        std::function<void(std::optional<QByteArray>, QString)> done;
    };

    // Deletes itself once done; the network's end ends it unanswered.
    static void start(QNetworkAccessManager& network, const QUrl& url, qint64 size_limit,
                      int timeout_ms, Handlers handlers);

  private:
    UpdateTransfer(qint64 size_limit, Handlers handlers, QObject* parent);
    void watch(QNetworkReply* reply, int timeout_ms);
    // Appends what has arrived; false (and failed) past the size limit.
    bool take_available();
    void fail(const QString& reason);
    void finish();

    qint64 size_limit_;
    Handlers handlers_;
    QNetworkReply* reply_ = nullptr;
    QByteArray body_;
    bool started_ = false;
    bool ended_ = false;
};

}  // namespace nimbrel
