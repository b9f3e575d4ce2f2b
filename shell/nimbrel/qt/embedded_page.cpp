#include "embedded_page.h"

#include "embedded_scheme.h"

namespace nimbrel {

bool grants_feature(const QUrl& security_origin, QWebEnginePage::Feature feature) {
    return feature == QWebEnginePage::MediaAudioCapture && is_embedded_origin(security_origin);
}

EmbeddedPage::EmbeddedPage(QWebEngineProfile* profile, QObject* parent,
                           std::function<bool(const std::string& url)> filter)
    : QWebEnginePage(profile, parent), filter_(std::move(filter)) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature,
                                     grants_feature(origin, feature) ? PermissionGrantedByUser
                                                                     : PermissionDeniedByUser);
            });
}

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
