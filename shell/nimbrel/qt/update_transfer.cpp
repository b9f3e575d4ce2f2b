/*
 * Downloads one update body into memory and reports the outcome through the handlers. start()
 * checks the address and watch() wires the reply; the headers are judged first, then pieces are
 * collected until finish() checks the total. Failures, including a timeout, go through fail(), and
 * ended_ makes sure that done is called once at most.
 */
#include "update_transfer.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace nimbrel {

bool is_update_url(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

UpdateTransfer::UpdateTransfer(qint64 size_limit, Handlers handlers, QObject* parent)
    : QObject(parent), size_limit_(size_limit), handlers_(std::move(handlers)) {}

void UpdateTransfer::start(QNetworkAccessManager& network, const QUrl& url, qint64 size_limit,
                           int timeout_ms, Handlers handlers) {
    auto* transfer = new UpdateTransfer(size_limit, std::move(handlers), &network);
    if (!is_update_url(url)) {
        // Here done is called before start() returns, and there is no reply to abort yet.
        transfer->fail(QStringLiteral("not an update address (https, or http on loopback): ") +
                       url.toString(QUrl::RemoveUserInfo));
        return;
    }
    QNetworkRequest request(url);
    // Under this policy each redirect waits for redirectAllowed(), which watch() emits after
    // checking the target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    transfer->watch(network.get(request), timeout_ms);
}

void UpdateTransfer::watch(QNetworkReply* reply, int timeout_ms) {
    reply_ = reply;
    reply->setParent(this);
    connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (is_update_url(target)) {
            emit reply_->redirectAllowed();
        } else {
            fail(QStringLiteral("redirected to a forbidden address"));
        }
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const auto status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Headers of a redirect are passed over; the final answer's are awaited.
        if (started_ || (status >= 300 && status < 400)) return;
        if (status < 200 || status >= 300) {
            fail(QStringLiteral("the update host answered HTTP %1").arg(status));
            return;
        }
        started_ = true;
        const auto length = reply_->header(QNetworkRequest::ContentLengthHeader);
        // An early refusal by the announced length. That length may be absent or wrong, so
        // take_available() counts the real bytes as well.
        if (length.isValid() && length.toLongLong() > size_limit_) {
            fail(QStringLiteral("the download is larger than %1 bytes").arg(size_limit_));
            return;
        }
        if (handlers_.started) {
            handlers_.started(length.isValid() ? std::optional(length.toLongLong()) : std::nullopt);
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (!ended_ && started_) take_available();
    });
    connect(reply, &QNetworkReply::finished, this, &UpdateTransfer::finish);
    auto* timer = new QTimer(this);
    // The time covers the whole transfer and is not extended by progress.
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this,
            [this, timeout_ms] { fail(QStringLiteral("timed out after %1 ms").arg(timeout_ms)); });
    timer->start(timeout_ms);
}

bool UpdateTransfer::take_available() {
    const auto piece = reply_->readAll();
    // With a limit of 100 and 90 bytes held, a piece of 10 is taken and one of 11 fails.
    if (body_.size() + piece.size() > size_limit_) {
        fail(QStringLiteral("the download is larger than %1 bytes").arg(size_limit_));
        return false;
    }
    body_ += piece;
    if (handlers_.progress && !piece.isEmpty()) handlers_.progress(piece.size());
    return true;
}

void UpdateTransfer::fail(const QString& reason) {
    if (ended_) return;
    ended_ = true;
    if (reply_ != nullptr) {
        // abort() emits finished, so the reply is disconnected first to keep it out of finish().
        reply_->disconnect(this);
        reply_->abort();
    }
    handlers_.done(std::nullopt, reason);
    deleteLater();
}

void UpdateTransfer::finish() {
    if (ended_) return;
    if (reply_->error() != QNetworkReply::NoError) {
        fail(reply_->errorString());
        return;
    }
    if (!started_) {
        fail(QStringLiteral("the update host sent no answer"));
        return;
    }
    // Bytes may still be unread when the reply finishes, so they are taken before the length is
    // compared.
    if (!take_available()) return;
    const auto length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != body_.size()) {
        fail(QStringLiteral("the download ended after %1 of %2 bytes")
                 .arg(body_.size())
                 .arg(length.toLongLong()));
        return;
    }
    // The timer lives until the deferred deletion; this flag keeps a late timeout from calling
    // done again.
    ended_ = true;
    handlers_.done(std::move(body_), QString());
    deleteLater();
}

}  // namespace nimbrel
