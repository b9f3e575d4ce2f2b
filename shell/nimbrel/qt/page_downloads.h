#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <string>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace nimbrel {

class App;

// Files a page makes itself (blob: and data: addresses, such as an exported spreadsheet). The
// download goes first into a private staging folder; once complete, the agent picks the target
// in a save dialog and the file is written there in one atomic step. Other downloads (remote
// addresses, saved pages) are refused: the shell never fetches what a page merely links to.
class PageDownloads : public QObject {
  public:
    PageDownloads(App& app, QWebEngineProfile* profile);

  private:
    void requested(QWebEngineDownloadRequest* request);
    void staged(QWebEngineDownloadRequest* request, const std::string& label,
                const QString& file_name);
    void save_as(const std::string& label, const QString& staged_path, const QString& file_name);
    void report(const std::string& label, const QString& file_name, const char* state,
                const QString& error = {});

    App& app_;
    QTemporaryDir staging_;
    int next_id_ = 0;
};

}  // namespace nimbrel
