#include "embedded_page.h"

#include "embedded_scheme.h"

namespace nimbrel {

EmbeddedPage::EmbeddedPage(QWebEngineProfile* profile, QObject* parent,
                           std::function<bool(const std::string& url)> filter)
    : QWebEnginePage(profile, parent), filter_(std::move(filter)) {}

bool EmbeddedPage::acceptNavigationRequest(const QUrl& url, NavigationType /*type*/,
                                           bool main_frame) {
    if (!main_frame) return true;
    if (!is_embedded_origin(url)) return false;
    return !filter_ || filter_(url.toString(QUrl::FullyEncoded).toStdString());
}

QWebEnginePage* EmbeddedPage::createWindow(WebWindowType /*type*/) {
    return nullptr;
}

}  // namespace nimbrel
