#include "embedded_page.h"

#include "embedded_scheme.h"

namespace nimbrel {

bool EmbeddedPage::acceptNavigationRequest(const QUrl& url, NavigationType /*type*/,
                                           bool main_frame) {
    return !main_frame || is_embedded_origin(url);
}

QWebEnginePage* EmbeddedPage::createWindow(WebWindowType /*type*/) {
    return nullptr;
}

}  // namespace nimbrel
