#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nimbrel {

inline constexpr const char* kScheme = "nimbrel";
inline constexpr const char* kHost = "localhost";
// The pages' content security policy, which the web build writes beside them; a page with one of
// its own has it in "<page name>.content-security-policy.txt" there.
inline constexpr const char* kPolicyResource = ":/web-policy/content-security-policy.txt";

// The policy resource a page goes out with: its own when the build wrote one, else the pages'.
QString policy_resource_for(const QString& page_path);

// Registers the scheme of the embedded pages; must run before QApplication exists.
void register_embedded_scheme();

// Whether the address lies on the embedded pages' one origin, exactly nimbrel://localhost (no
// port, no user information).
bool is_embedded_origin(const QUrl& url);

// The MIME type served for a path, by its extension.
QByteArray mime_type_for(const QString& path);

// A policy that can stand in the content of a page's meta element: one line, not empty, nothing
// that ends the attribute or the element.
bool is_usable_policy(const QByteArray& policy);

// The page with `policy` as its content security policy: the page's own policy element gets the
// policy as its content; a page without one gets the element as the first child of its head.
// Nothing for a page without a head or with an unfinished policy element.
std::optional<QByteArray> with_content_security_policy(const QByteArray& html,
                                                       const QByteArray& policy);

// Serves the embedded web client (Qt resources under ":/web") on nimbrel://localhost, and only
// the entries of the embedded-files table. Every page goes out with its embedded policy
// (policy_resource_for): Qt 6.4's scheme handlers cannot send response headers, so the policy rides
// in the page's head; a page it cannot be put into is not served.
class EmbeddedScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

  public:
    explicit EmbeddedScheme(const std::vector<std::string>& paths);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    std::set<QString> paths_;
    std::map<QString, std::optional<QByteArray>> policies_;  // by page path
};

}  // namespace nimbrel
