#pragma once

#include <QWebEnginePage>
#include <functional>
#include <string>

namespace nimbrel {

// Whether a page asking for a feature gets it: only our own origin, and only the microphone
// (voice messages recorded in the composer). Everything else is refused.
bool grants_feature(const QUrl& security_origin, QWebEnginePage::Feature feature);

// A window's page: its main frame stays on the embedded pages' origin and it opens no windows.
// Sub-frames may load anything; they get no transport to the shell.
class EmbeddedPage : public QWebEnginePage {
    Q_OBJECT

  public:
    // The filter, when set, is asked on top of the origin rule for the main frame.
    EmbeddedPage(QWebEngineProfile* profile, QObject* parent,
                 std::function<bool(const std::string& url)> filter);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

  private:
    std::function<bool(const std::string& url)> filter_;
};

}  // namespace nimbrel
