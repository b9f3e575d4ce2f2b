/*
 * Keeps a window's page on the embedded origin. Feature requests are answered straight from Qt's
 * signal without asking the user, and main-frame navigations are decided by the origin rule and
 * the window's filter, while sub-frames pass unchecked.
 */
#include "embedded_page.h"

#include "embedded_scheme.h"

namespace nimbrel {

bool grants_feature(const QUrl& security_origin, QWebEnginePage::Feature feature) {
    return feature == QWebEnginePage::MediaAudioCapture && is_embedded_origin(security_origin);
}

bool admits_main_frame(const QUrl& url, const NavigationFilter& filter) {
    // The origin comes first, so the filter can narrow the rule but not widen it, and it is asked
    // about embedded addresses only.
    if (!is_embedded_origin(url)) return false;
    return !filter || filter(url.toString(QUrl::FullyEncoded).toStdString());
}

EmbeddedPage::EmbeddedPage(QWebEngineProfile* profile, QObject* parent, NavigationFilter filter)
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
    return !main_frame || admits_main_frame(url, filter_);
}

QWebEnginePage* EmbeddedPage::createWindow(WebWindowType /*type*/) {
    return nullptr;
}

}  // namespace nimbrel
