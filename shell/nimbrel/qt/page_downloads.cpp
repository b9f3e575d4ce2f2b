/*
 * Lets a page save files it has generated itself. An accepted download is first written to a
 * private staging folder; once complete, a save dialog asks for the target, the file is copied
 * there and the staged copy removed. The result is sent as an event to the window the download
 * came from. Windows are remembered by label, because one may close while a download or dialog is
 * pending.
 */
#include "page_downloads.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include "app.h"
#include "nimbrel/base/events.h"
#include "window.h"

namespace nimbrel {

namespace {

// The content of these two schemes comes from the page itself, so ordinary web addresses are not
// downloaded.
bool made_by_page(const QUrl& url) {
    return url.scheme() == QLatin1String("blob") || url.scheme() == QLatin1String("data");
}

// Only the last path element of the page's suggestion: a name, never a folder.
QString plain_name(const QString& suggested) {
    // "../notes/list.txt" becomes "list.txt"; a suggestion ending in a slash has no last element
    // and becomes "download".
    const QString name = QFileInfo(suggested).fileName();
    return name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
               ? QStringLiteral("download")
               : name;
}

// Copies into the target through a temporary file renamed at the end, so a failed write never
// destroys a file it was to replace.
QString write_atomically(const QString& source, const QString& target) {
    // Returns an empty string on success, otherwise the error text. Any return before commit()
    // destroys the QSaveFile uncommitted, which discards the temporary file and leaves the target
    // as it was.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return in.errorString();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return out.errorString();
    while (!in.atEnd()) {
        // Reads 65536 bytes at a time, so large files are not held in memory whole. An empty chunk
        // alone is not a failure; the error state decides.
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return in.errorString();
        if (out.write(chunk) != chunk.size()) return out.errorString();
    }
    if (!out.commit()) return out.errorString();
    return {};
}

}  // namespace

PageDownloads::PageDownloads(App& app, QWebEngineProfile* profile) : QObject(profile), app_(app) {
    connect(profile, &QWebEngineProfile::downloadRequested, this, &PageDownloads::requested);
}

void PageDownloads::requested(QWebEngineDownloadRequest* request) {
    Window* origin = nullptr;
    for (Window* window : app_.windows()) {
        if (window->page() == request->page()) origin = window;
    }
    // Refused before anything is written: requests from no known window, whole-page saves,
    // addresses the page did not make, and all downloads when the staging folder could not be
    // created.
    if (origin == nullptr || request->isSavePageDownload() || !made_by_page(request->url()) ||
        !staging_.isValid()) {
        request->cancel();
        return;
    }
    const std::string label = origin->label();
    const QString file_name = plain_name(request->downloadFileName());
    // A folder of its own per download, so two files of the same name never meet.
    const QString folder = staging_.filePath(QString::number(++next_id_));
    QDir().mkpath(folder);
    request->setDownloadDirectory(folder);
    request->setDownloadFileName(file_name);
    // Connected before accept(), so even a download that finishes at once is noticed.
    connect(request, &QWebEngineDownloadRequest::isFinishedChanged, this,
            [this, request, label, file_name] { staged(request, label, file_name); });
    request->accept();
}

void PageDownloads::staged(QWebEngineDownloadRequest* request, const std::string& label,
                           const QString& file_name) {
    if (!request->isFinished()) return;
    // The path is read back from the request, so it follows the name the request holds at the end;
    // file_name stays the name shown to the user and reported to the page.
    const QString path = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
    if (request->state() == QWebEngineDownloadRequest::DownloadCompleted) {
        save_as(label, path, file_name);
    } else if (request->state() == QWebEngineDownloadRequest::DownloadCancelled) {
        report(label, file_name, "cancelled");
    } else {
        report(label, file_name, "failed", request->interruptReasonString());
    }
    // This runs inside the request's own signal, so deletion has to wait for the event loop.
    request->deleteLater();
}

void PageDownloads::save_as(const std::string& label, const QString& staged_path,
                            const QString& file_name) {
    auto* window = dynamic_cast<Window*>(app_.get_window(label));
    // With the window closed there is nobody to ask or to tell, so the staged file is removed
    // without a report.
    if (window == nullptr) {
        QFile::remove(staged_path);
        return;
    }
    // Answered later through open(), so the page's queued calls never run in a nested loop.
    auto* dialog = new QFileDialog(window->widget());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("保存文件"));
    // The user's download folder where there is one, else the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    dialog->setDirectory(folder);
    dialog->selectFile(file_name);
    const QString suffix = QFileInfo(file_name).suffix();
    // A name typed without an extension gets the suggested one: with "list.txt" offered, "mine" is
    // saved as "mine.txt".
    if (!suffix.isEmpty()) dialog->setDefaultSuffix(suffix);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, label, staged_path, file_name](const QString& target) {
                const QString error = write_atomically(staged_path, target);
                // The staged copy goes whether or not the write succeeded, so after a failure the
                // page has to start the download again.
                QFile::remove(staged_path);
                if (error.isEmpty()) {
                    report(label, file_name, "completed");
                } else {
                    report(label, file_name, "failed", QStringLiteral("文件保存失败：") + error);
                }
            });
    connect(dialog, &QFileDialog::rejected, this, [this, label, staged_path, file_name] {
        QFile::remove(staged_path);
        report(label, file_name, "cancelled");
    });
    dialog->open();
}

// The "error" key is present only when there is a text for it; completed and cancelled downloads
// are reported without one.
void PageDownloads::report(const std::string& label, const QString& file_name, const char* state,
                           const QString& error) {
    nlohmann::ordered_json payload{{"fileName", file_name.toStdString()}, {"state", state}};
    if (!error.isEmpty()) payload["error"] = error.toStdString();
    (void)app_.emit_to(label, kDownloadFinishedEvent, payload);
}

}  // namespace nimbrel
