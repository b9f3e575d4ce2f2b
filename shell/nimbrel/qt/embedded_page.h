#pragma once

#include <QWebEnginePage>

namespace nimbrel {

// A window's page: its main frame stays on the embedded pages' origin and it opens no windows.
// Sub-frames may load anything; they get no transport to the shell.
class EmbeddedPage : public QWebEnginePage {
    Q_OBJECT

  public:
    using QWebEnginePage::QWebEnginePage;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

}  // namespace nimbrel
