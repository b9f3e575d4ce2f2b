#pragma once

#include <QWebEnginePage>
#include <functional>
#include <string>

namespace nimbrel {

// Whether a page asking for a feature gets it: only our own origin, and only the microphone
// (voice messages recorded in the composer). Everything else is refused.
bool grants_feature(const QUrl& security_origin, QWebEnginePage::Feature feature);

using NavigationFilter = std::function<bool(const std::string& url)>;

// Whether a window's main frame may show the address: the embedded pages' origin, and what the
// window's filter (when set) lets through.
bool admits_main_frame(const QUrl& url, const NavigationFilter& filter);

// A window's page: its main frame stays on the embedded pages' origin and it opens no windows.
// Sub-frames may load anything; they get no transport to the shell.
class EmbeddedPage : public QWebEnginePage {
    Q_OBJECT

  public:
    // The filter, when set, is asked on top of the origin rule for the main frame.
    EmbeddedPage(QWebEngineProfile* profile, QObject* parent, NavigationFilter filter);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

  private:
    NavigationFilter filter_;
};

}  // namespace nimbrel
