// The baseline of scripts/bench-shell-startup.sh: a bare Qt WebEngine window that loads one page
// (the same web client, served from a folder on the same kind of custom scheme) and prints the
// time of its load's end as "loaded <milliseconds since 1970>".
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <cstdio>

namespace {

// Serves the files below one folder to the page, as the handler of the "bench" scheme.
class FolderScheme : public QWebEngineUrlSchemeHandler {
  public:
    explicit FolderScheme(QString root) : root_(std::move(root)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString path = QDir::cleanPath(job->requestUrl().path());
        QFile file(root_ + path);
        // Two dots in a row anywhere in the path are refused, even inside a name such as
        // "a..b.js". That refusal and a file that cannot be opened get the same answer.
        if (path.contains("..") || !file.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        QByteArray type = "application/octet-stream";
        if (path.endsWith(".html")) type = "text/html";
        if (path.endsWith(".js")) type = "text/javascript";
        if (path.endsWith(".css")) type = "text/css";
        // The reply is read after this function has returned, so the buffer is made a child of the
        // job and is deleted with it.
        auto* buffer = new QBuffer(job);
        buffer->setData(file.readAll());
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }

  private:
    QString root_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare-webview FOLDER\n");
        return 2;
    }
    QWebEngineUrlScheme scheme("bench");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::CorsEnabled);
    // Qt WebEngine needs custom schemes before it starts up, so the registration comes ahead of
    // the QApplication.
    QWebEngineUrlScheme::registerScheme(scheme);
    QApplication app(argc, argv);
    // The profile does not take ownership of the handler; as a local of main it outlives the view
    // and the event loop.
    FolderScheme handler(QString::fromLocal8Bit(argv[1]));
    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler("bench", &handler);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [] {
        std::printf("loaded %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        // Output to a pipe is buffered and the event loop keeps running after the load, so without
        // the flush a waiting script would not see the line.
        std::fflush(stdout);
    });
    // The same size as the shell's main window, which keeps the two measurements comparable.
    view.resize(1440, 820);
    view.load(QUrl("bench://localhost/index.html"));
    view.show();
    return app.exec();
}
