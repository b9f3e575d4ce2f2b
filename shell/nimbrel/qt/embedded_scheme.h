#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <set>
#include <string>
#include <vector>

namespace nimbrel {

inline constexpr const char* kScheme = "nimbrel";
inline constexpr const char* kHost = "localhost";

// Registers the scheme of the embedded pages; must run before QApplication exists.
void register_embedded_scheme();

// Whether the address lies on the embedded pages' one origin, exactly nimbrel://localhost (no
// port, no user information).
bool is_embedded_origin(const QUrl& url);

// The MIME type served for a path, by its extension.
QByteArray mime_type_for(const QString& path);

// Serves the embedded web client (Qt resources under ":/web") on nimbrel://localhost, and only
// the entries of the embedded-files table.
class EmbeddedScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

  public:
    explicit EmbeddedScheme(const std::vector<std::string>& paths);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    std::set<QString> paths_;
};

}  // namespace nimbrel
