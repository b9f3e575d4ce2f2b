/*
 * Downloads one image over http or https, hop by hop, and judges each target before connecting to
 * it. A hop resolves the host, checks the addresses found, connects to one of them by number and
 * collects the body inside a local event loop. The outer loop then returns the body or follows a
 * permitted redirect, with one deadline shared by the hops. Resolving and judging addresses are
 * supplied from outside as a Network, and system_network builds the regular one with an optional
 * exception for a test host.
 */
#include "network_downloader.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include "core/white_space.h"
#include "images/address_rules.h"

namespace velmora::images::qt {

namespace {

UrlParts parts_of(const QUrl& url) {
    return {url.scheme().toLower().toStdString(), url.host(QUrl::FullyEncoded).toStdString()};
}

IpAddress ip_of(const QHostAddress& address) {
    bool is_v4 = false;
    const auto v4 = address.toIPv4Address(&is_v4);
    // toIPv4Address also succeeds for an IPv4-mapped IPv6 address. The protocol test keeps such an
    // address in its 16-byte form, which the address rules unwrap themselves.
    if (is_v4 && address.protocol() == QAbstractSocket::IPv4Protocol) {
        return {{static_cast<uint8_t>(v4 >> 24), static_cast<uint8_t>(v4 >> 16),
                 static_cast<uint8_t>(v4 >> 8), static_cast<uint8_t>(v4)}};
    }
    const auto v6 = address.toIPv6Address();
    return {std::vector<uint8_t>(v6.c, v6.c + 16)};
}

std::string read_failed(const QString& description) {
    return std::string(kReadFailedPrefix) + description.toStdString();
}

// One hop's outcome: the reply's bytes and status, a redirect target, or an error text.
struct Hop {
    // When this is set, the caller ignores the other two fields.
    std::optional<std::string> error;
    std::optional<QUrl> redirect;
    QByteArray body;
};

class NetworkDownloader : public ImageDownloader {
  public:
    explicit NetworkDownloader(Network network) : network_(std::move(network)) {}

    DownloadResult download_image_bytes(std::string_view address) override {
        const auto trimmed = core::trim_white_space(address);
        const QUrl url(QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size())),
                       QUrl::StrictMode);
        // Strict parsing reports malformed text as invalid instead of repairing it, and a relative
        // URL has no host to judge.
        if (trimmed.empty() || !url.isValid() || url.isRelative())
            return std::string(kInvalidAddress);
        if (!is_public_http_url(parts_of(url))) return std::string(kUnsafeAddress);
        // Without TLS support an https request could not succeed, so this is reported before any
        // connection is made.
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
            !QSslSocket::supportsSsl()) {
            return std::string(kSetupFailed);
        }
        // A manager per download shares no cookies, cache or connections with other downloads, and
        // it lives on the thread that runs the event loop.
        QNetworkAccessManager manager;
        // A proxy would make the connection on our behalf, and the address judged here would not
        // be the one reached.
        manager.setProxy(QNetworkProxy::NoProxy);
        // The time limit covers the whole chain: if the first hop takes 15 s, the next has 5 s
        // left.
        const QDeadlineTimer deadline(kDownloadTimeLimitMs);
        // The first request counts as previous, which the redirect policy relies on for its limit.
        std::vector<UrlParts> previous{parts_of(url)};
        QUrl current = url;
        while (true) {
            auto hop = fetch(manager, current, deadline);
            if (hop.error) return *hop.error;
            if (!hop.redirect) return Bytes(hop.body.begin(), hop.body.end());
            const RedirectAttempt attempt{parts_of(*hop.redirect), previous};
            if (image_redirect_policy(attempt) == RedirectAction::stop) {
                // A refused redirect is not an error here: the body of the redirect response
                // itself is returned, and the caller finds out whether it is an image.
                return Bytes(hop.body.begin(), hop.body.end());
            }
            current = *hop.redirect;
            previous.push_back(attempt.next);
        }
    }

  private:
    // The address of this hop's host, judged; an error text when there is none or one is refused.
    std::variant<QHostAddress, std::string> address_of(const QUrl& url) const {
        const auto host = url.host(QUrl::FullyEncoded);
        QHostAddress literal;
        QList<QHostAddress> addresses;
        // A host that is already a numeric address needs no lookup, but it still goes through the
        // check below.
        if (literal.setAddress(host)) {
            addresses.push_back(literal);
        } else {
            addresses = network_.resolve(host);
        }
        if (addresses.isEmpty()) return read_failed(QStringLiteral("Host %1 not found").arg(host));
        // One refused address rejects the host, even if the first one, which is used for the
        // connection, would be allowed.
        for (const auto& address : addresses) {
            if (!network_.allowed(host, url.port(), address)) return std::string(kUnsafeAddress);
        }
        return addresses.front();
    }

    Hop fetch(QNetworkAccessManager& manager, const QUrl& url,
              const QDeadlineTimer& deadline) const {
        auto address = address_of(url);
        if (auto* error = std::get_if<std::string>(&address)) return {std::move(*error), {}, {}};
        const auto& ip = std::get<QHostAddress>(address);
        QUrl target = url;
        // The request goes to the judged address by number. With the name left in the URL, Qt
        // would resolve it again and might get a different answer.
        target.setHost(ip.toString());
        QNetworkRequest request(target);
        const auto host = url.host(QUrl::FullyEncoded);
        // The Host header must carry the original name, since the URL now holds a number. An IPv6
        // host gets its brackets back, and a port is added if the URL names one.
        const auto authority =
            (host.contains(':') ? '[' + host + ']' : host) +
            (url.port() >= 0 ? QStringLiteral(":%1").arg(url.port()) : QString());
        request.setRawHeader("Host", authority.toUtf8());
        // The certificate is checked against the host's name; otherwise it would be compared with
        // the numeric address in the URL.
        request.setPeerVerifyName(host);
        // Redirects are left to the outer loop, so that a new target is judged before it is
        // contacted.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // Manual means that the manager neither sends stored cookies nor keeps received ones;
        // credentials are not reused either.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute,
                             QNetworkRequest::Manual);

        // Declared before the loop, the reply is destroyed after it. The slots use the loop as
        // their context, so they are disconnected before the reply goes.
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        Hop hop;
        bool timed_out = false;
        bool head_seen = false;
        const auto stop_with = [&](std::string text) {
            // The text is set before abort(), which makes the reply finish with an error of its
            // own; the text recorded here is the one that gets reported.
            hop.error = std::move(text);
            reply->abort();
        };
        const auto on_head = [&] {
            // The head can be reached from three places, and metaDataChanged may come more than
            // once. The flag makes the first call the one that counts.
            if (head_seen) return;
            head_seen = true;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 400 && status <= 599) {
                const auto reason =
                    reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
                return stop_with(read_failed(
                    QStringLiteral("server replied: %1 %2").arg(status).arg(reason).trimmed()));
            }
            const auto location = QUrl::fromEncoded(reply->rawHeader("Location"));
            if (status >= 300 && status <= 399 && location.isValid()) {
                // Resolving against url rather than the numeric target keeps the host's name for a
                // relative Location such as "/b.png".
                hop.redirect = url.resolved(location);
            }
            const auto declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid()) {
                // A declared length above the limit ends the hop before the body is transferred. A
                // missing or wrong length is covered by counting the bytes received.
                if (auto error = size_limit_error(declared.toULongLong())) return stop_with(*error);
            }
        };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, on_head);
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
            // The status is judged before any body bytes are kept.
            on_head();
            if (hop.error) return;
            hop.body.append(reply->readAll());
            if (auto error = size_limit_error(static_cast<uint64_t>(hop.body.size()))) {
                stop_with(*error);
            }
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timed_out = true;
            // Aborting finishes the reply, which in turn quits the loop.
            reply->abort();
        });
        // A deadline that has already passed gives 0, so the timer fires as soon as the loop runs.
        timer.start(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        // A reply that is already finished will not signal again, and waiting for it would hold
        // the loop until the timer fires.
        if (!reply->isFinished()) loop.exec();
        if (hop.error) return hop;
        if (timed_out) {
            hop.error = read_failed(QStringLiteral("operation timed out after 20 s"));
            return hop;
        }
        // Covers a reply that finished without having triggered the head check, before its
        // remaining bytes are taken.
        on_head();
        if (hop.error) return hop;
        hop.body.append(reply->readAll());
        if (auto error = size_limit_error(static_cast<uint64_t>(hop.body.size()))) {
            hop.error = *error;
            return hop;
        }
        // Failure statuses ended the hop at its head; what is left is a failure of the transfer.
        if (reply->error() != QNetworkReply::NoError) hop.error = read_failed(reply->errorString());
        return hop;
    }

    Network network_;
};

}  // namespace

// Builds the two functions the downloader calls: one from a host to its addresses, one that allows
// or refuses an address. Both capture test_host by value, so they do not depend on the caller's
// object.
Network system_network(const std::optional<TestImageHost>& test_host) {
    const auto stands_for_test_host = [test_host](const QString& host) {
        return test_host && host.toStdString() == test_host->name;
    };
    return {[stands_for_test_host](const QString& host) {
                if (stands_for_test_host(host)) {
                    return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)};
                }
                // The lookup blocks. A failed one gives an empty list, which the downloader
                // reports as host not found.
                return QHostInfo::fromName(host).addresses();
            },
            [test_host](const QString& host, int port, const QHostAddress& address) {
                const auto ip = ip_of(address);
                // The test host resolves to the loopback address, which the public rule refuses,
                // so it needs this second condition. The port and the address are part of that
                // decision too.
                return is_public_address(ip) ||
                       is_test_image_server(test_host, host.toStdString(), port, ip);
            }};
}

std::unique_ptr<ImageDownloader> make_network_downloader(Network network) {
    return std::make_unique<NetworkDownloader>(std::move(network));
}

}  // namespace velmora::images::qt
