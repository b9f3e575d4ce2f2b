/*
 * Serves the web client from Qt resources under a custom URL scheme. The scheme must be registered
 * first; the handler is then built from the file table, reading the pages' policies once, and
 * answers requests from that table. A request passes origin, method and table checks before its
 * resource is read, and an HTML page also gets its policy written into the markup. A failed step
 * ends the job with an error instead of a partial reply.
 */
#include "embedded_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace nimbrel {

void register_embedded_scheme() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// QUrl reports a missing port as -1, so an address that spells out any port is refused, as is one
// with a user name.
bool is_embedded_origin(const QUrl& url) {
    return url.scheme() == QLatin1String(kScheme) && url.host() == QLatin1String(kHost) &&
           url.port() == -1 && url.userInfo().isEmpty();
}

QByteArray mime_type_for(const QString& path) {
    static const QHash<QString, QByteArray> types = {
        {"html", "text/html;charset=utf-8"},
        {"js", "text/javascript;charset=utf-8"},
        {"mjs", "text/javascript;charset=utf-8"},
        {"css", "text/css;charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"txt", "text/plain;charset=utf-8"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"bmp", "image/bmp"},
        {"wav", "audio/wav"},
        {"mp3", "audio/mpeg"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"wasm", "application/wasm"},
    };
    const qsizetype dot = path.lastIndexOf('.');
    // The last dot counts only when no slash follows it: "/v1.2/readme" has its dot in a folder
    // name and is served as application/octet-stream, while "/v1.2/app.JS" is lowercased to "js"
    // and found.
    if (dot < 0 || path.indexOf('/', dot) >= 0) return "application/octet-stream";
    return types.value(path.mid(dot + 1).toLower(), "application/octet-stream");
}

namespace {

constexpr char kPolicyElementStart[] = R"(<meta http-equiv="Content-Security-Policy" content=")";

std::optional<QByteArray> read_policy(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray policy = file.readAll().trimmed();
    if (!is_usable_policy(policy)) return std::nullopt;
    return policy;
}

bool is_page(const QString& path) {
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

}  // namespace

// The path must end in ".html" in any case, since five characters are cut off unseen:
// "/sub/about.html" gives ":/web-policy/about.content-security-policy.txt". The folder is dropped,
// so pages of the same name in different folders share one policy.
QString policy_resource_for(const QString& page_path) {
    const QString name = page_path.mid(page_path.lastIndexOf('/') + 1);
    const QString own = QStringLiteral(":/web-policy/") +
                        name.left(name.size() - qsizetype(sizeof(".html") - 1)) +
                        QStringLiteral(".content-security-policy.txt");
    return QFile::exists(own) ? own : QString::fromLatin1(kPolicyResource);
}

bool is_usable_policy(const QByteArray& policy) {
    if (policy.trimmed().isEmpty()) return false;
    for (const char c : policy) {
        // Control bytes, including tabs and line breaks, are refused too. The trailing newline of
        // a policy file does no harm because read_policy trims before it asks.
        if (c == '"' || c == '<' || c == '>' || c == '&' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> with_content_security_policy(const QByteArray& html,
                                                       const QByteArray& policy) {
    const QByteArray element = kPolicyElementStart + policy + "\" />";
    const qsizetype own = html.indexOf(kPolicyElementStart);
    if (own >= 0) {
        // The element's start contains no ">", so the first one found from there closes the old
        // element, provided the old policy text holds none.
        const qsizetype end = html.indexOf('>', own);
        if (end < 0) return std::nullopt;
        return html.left(own) + element + html.mid(end + 1);
    }
    // The search is for the literal lowercase tag without attributes; any other spelling counts as
    // a page without a head, and requestStarted then refuses to serve it.
    const qsizetype head = html.indexOf("<head>");
    if (head < 0) return std::nullopt;
    const qsizetype inside = head + qsizetype(sizeof("<head>") - 1);
    return html.left(inside) + element + html.mid(inside);
}

EmbeddedScheme::EmbeddedScheme(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        const QString page = QString::fromStdString(path);
        paths_.insert(page);
        // A missing or unusable policy is stored as an empty optional rather than stopping
        // construction; requestStarted refuses that page later, while other files stay available.
        if (is_page(page)) policies_[page] = read_policy(policy_resource_for(page));
    }
}

void EmbeddedScheme::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (!is_embedded_origin(url)) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    if (job->requestMethod() != "GET" && job->requestMethod() != "HEAD") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The table holds plain file names, so the path is decoded before the exact, case-sensitive
    // lookup. An empty path and "/" both mean the index page.
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty() || path == QLatin1String("/")) path = QStringLiteral("/index.html");
    // Only the table's entries: no folder listings, no other resources of the program.
    if (paths_.count(path) == 0) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile file(QStringLiteral(":/web") + path);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray body = file.readAll();
    if (is_page(path)) {
        std::optional<QByteArray> guarded;
        const auto policy = policies_.find(path);
        if (policy != policies_.end() && policy->second) {
            guarded = with_content_security_policy(body, *policy->second);
        }
        if (!guarded) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        body = std::move(*guarded);
    }
    // The reply is read after this function returns, so the buffer must live on; as a child of the
    // job it is freed together with it.
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime_type_for(path), buffer);
}

}  // namespace nimbrel

#include <QDirIterator>

#include "embedded_assets.h"

namespace nimbrel {

// Cutting the five characters of ":/web" leaves the leading slash that request paths have:
// ":/web/index.html" becomes "/index.html". Sorting makes the result independent of the iterator's
// order.
EmbeddedAssets embedded_assets() {
    EmbeddedAssets assets;
    const QString root = QStringLiteral(":/web");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) assets.paths.push_back(it.next().mid(root.size()).toStdString());
    std::sort(assets.paths.begin(), assets.paths.end());
    return assets;
}

}  // namespace nimbrel
