#include "window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>

#include "app.h"
#include "edit_menu.h"
#include "embedded_page.h"
#include "embedded_scheme.h"
#include "page_bridge.h"
#include "resize_edges.h"

namespace nimbrel {

namespace {

QColor to_qcolor(const Rgba& rgba) {
    return {rgba.red, rgba.green, rgba.blue, rgba.alpha};
}

// Pages of the embedded web client live on one fixed origin.
QUrl embedded_url(const std::string& page) {
    return {QStringLiteral("nimbrel://localhost/") + QString::fromStdString(page)};
}

}  // namespace

std::string termination_reason(QWebEnginePage::RenderProcessTerminationStatus status) {
    switch (status) {
        case QWebEnginePage::NormalTerminationStatus:
            return "normal";
        case QWebEnginePage::AbnormalTerminationStatus:
            return "abnormal";
        case QWebEnginePage::CrashedTerminationStatus:
            return "crashed";
        case QWebEnginePage::KilledTerminationStatus:
            return "killed";
    }
    return "abnormal";
}

QImage icon_image(const Icon& icon) {
    const QImage image(icon.rgba.data(), static_cast<int>(icon.width),
                       static_cast<int>(icon.height), static_cast<qsizetype>(icon.width * 4),
                       QImage::Format_RGBA8888);
    return image.copy();
}

WindowWidget::WindowWidget(Window& owner) : owner_(owner) {}

// The window manager's close and the page's own close request take this one path: the
// window-event hook decides, then the page is told.
void WindowWidget::closeEvent(QCloseEvent* event) {
    const bool close = owner_.close_requested();
    if (close) {
        event->accept();
    } else {
        event->ignore();
    }
    if (owner_.bridge_ != nullptr) owner_.bridge_->emit_event(kCloseRequestedEvent, nullptr);
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (owner_.bridge_ == nullptr) return;
    const qreal scale = devicePixelRatioF();
    owner_.bridge_->emit_event(kResizedEvent, {{"width", qRound(event->size().width() * scale)},
                                               {"height", qRound(event->size().height() * scale)}});
}

// The page's visibilityState follows the window, so a page hidden to the tray knows it.
void WindowWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (owner_.page_ != nullptr) owner_.page_->setVisible(true);
}

void WindowWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (owner_.page_ != nullptr) owner_.page_->setVisible(false);
}

void WindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        owner_.focus_lost();
    }
    if (event->type() == QEvent::WindowStateChange && owner_.resize_edges_ != nullptr) {
        owner_.resize_edges_->set_enabled(
            !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
    }
}

Window::Window(App& app, const WindowConfig& config, QWebEngineProfile* profile,
               const std::string& page_script)
    : app_(app),
      label_(config.label),
      config_(config),
      widget_(std::make_unique<WindowWidget>(*this)) {
    widget_->setWindowTitle(QString::fromStdString(config.title));
    widget_->setWindowIcon(
        QIcon(QPixmap::fromImage(icon_image(app.context().default_window_icon))));
    Qt::WindowFlags flags = Qt::Window;
    if (!config.decorations) flags |= Qt::FramelessWindowHint;
    if (config.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    if (config.skip_taskbar) flags |= Qt::Tool;
    widget_->setWindowFlags(flags);

    // The configured colour shows before the page paints.
    view_ = new QWebEngineView(widget_.get());
    page_ = new EmbeddedPage(profile, view_, config.navigation_filter);
    widget_->setAutoFillBackground(true);
    paint_background(to_qcolor(config.background_color));
    view_->setPage(page_);
    install_edit_menu(view_);
    auto* layout = new QVBoxLayout(widget_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    bridge_ = new PageBridge(app, *this, page_);
    install_page_script(page_script);
    connect_page_load();

    if (config.resizable && !config.decorations) {
        resize_edges_ = new ResizeEdges(widget_.get(), view_);
    }
    apply_geometry(config);
}

// The page's process ends with it: that is no end to report.
Window::~Window() {
    QObject::disconnect(page_, &QWebEnginePage::renderProcessTerminated, nullptr, nullptr);
}

void Window::apply_geometry(const WindowConfig& config) {
    widget_->setMinimumSize(config.min_width, config.min_height);
    if (config.max_width || config.max_height) {
        widget_->setMaximumSize(config.max_width.value_or(QWIDGETSIZE_MAX),
                                config.max_height.value_or(QWIDGETSIZE_MAX));
    }
    if (!config.resizable) widget_->setFixedSize(config.width, config.height);
    widget_->resize(config.width, config.height);
    if (config.center) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), QSize(config.width, config.height));
            frame.moveCenter(screen->availableGeometry().center());
            widget_->move(frame.topLeft());
        }
    } else if (config.x && config.y) {
        widget_->move(*config.x, *config.y);
    }
    if (config.maximized) widget_->setWindowState(widget_->windowState() | Qt::WindowMaximized);
    if (config.fullscreen) widget_->setWindowState(widget_->windowState() | Qt::WindowFullScreen);
}

void Window::install_page_script(const std::string& source) {
    QWebEngineScript script;
    script.setName(QStringLiteral("nimbrel"));
    script.setSourceCode(QString::fromStdString(source));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);
}

// A transport in the page from its creation slowed its first load by some 4 % (the page's
// script makes no channel before its load in any case), so the page gets it once its first load
// has ended, or at the latest when the set-up would run without one. Qt puts it into the
// document that is there and into every one after.
void Window::attach_channel() {
    if (channel_ != nullptr) return;
    channel_ = new QWebChannel(page_);
    channel_->registerObject(QStringLiteral("nimbrel"), bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);
}

// Qt's library frees the slot object of a queued call; the analyzer cannot see that, and puts
// its leak report where the path to the call starts.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
void Window::connect_page_load() {
    QTimer::singleShot(kSetupAtLatestMs, widget_.get(), [this] { attach_channel(); });
    QObject::connect(page_, &QWebEnginePage::loadingChanged, widget_.get(),
                     [this](const QWebEngineLoadingInfo& info) { loading_changed(info); });
    // Once Qt is done with the process's end, never inside its signal.
    QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, widget_.get(),
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                         const PageProcessEnd end{termination_reason(status), code};
                         QTimer::singleShot(0, widget_.get(),
                                            [this, end] { page_process_ended(end); });
                     });
}

void Window::page_process_ended(const PageProcessEnd& end) {
    app_.run_setup();
    if (app_.hooks().page_process_end) app_.hooks().page_process_end(app_, *this, end);
}

// Qt reports a start (before the page is asked) and an end for a navigation that the page
// refused as well; an address the page refuses (off the embedded origin, or not let through by
// the window's filter) is no page load of the application. The bridge follows the documents
// themselves (PageBridge::follow_document).
void Window::loading_changed(const QWebEngineLoadingInfo& info) {
    const bool started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    if (admits_main_frame(info.url(), config_.navigation_filter) && app_.hooks().page_load) {
        const PageLoadEvent event{info.url().toString().toStdString(),
                                  started ? PageLoadPhase::Started : PageLoadPhase::Finished};
        app_.hooks().page_load(app_, *this, event);
    }
    // The first page load to finish gives the page its channel and sets the program up.
    if (!started) attach_channel();
    if (!started) app_.run_setup();
    // Once Qt is done with this load, never inside its signal.
    if (!started) QTimer::singleShot(0, widget_.get(), [this] { keep_on_origin(); });
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

// Whatever the scheme, the main frame ends up on the embedded origin: a document elsewhere
// (about:blank takes no navigation request) is replaced by the application's page.
void Window::keep_on_origin() {
    const QUrl url = page_->url();
    if (url.isEmpty() || is_embedded_origin(url)) return;
    page_->load(embedded_url(config_.url));
}

MaybeError Window::reload() {
    const QUrl current = page_->url();
    page_->load(is_embedded_origin(current) ? current : embedded_url(config_.url));
    return std::nullopt;
}

void Window::open() {
    page_->load(embedded_url(config_.url));
    if (!config_.visible) return;
    widget_->show();
    if (config_.focus) set_focus();
}

bool Window::close_requested() {
    WindowEvent event(WindowEvent::Kind::CloseRequested);
    app_.run_setup();
    if (app_.hooks().window_event) app_.hooks().window_event(app_, *this, event);
    return !event.close_prevented();
}

// Nothing waits on its outcome: before the set-up it waits for it, as commands do.
void Window::focus_lost() {
    app_.after_setup([this] {
        WindowEvent event(WindowEvent::Kind::FocusLost);
        if (app_.hooks().window_event) app_.hooks().window_event(app_, *this, event);
    });
}

MaybeError Window::show() {
    widget_->show();
    return std::nullopt;
}

MaybeError Window::hide() {
    widget_->hide();
    return std::nullopt;
}

MaybeError Window::minimize() {
    widget_->showMinimized();
    return std::nullopt;
}

// Physical pixels of the virtual screen; Qt places and sizes in device-independent ones.
qreal Window::scale() const {
    const QScreen* screen = widget_->screen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

MaybeError Window::set_position(int32_t x, int32_t y) {
    const qreal factor = scale();
    widget_->move(qRound(x / factor), qRound(y / factor));
    return std::nullopt;
}

MaybeError Window::set_size(uint32_t width, uint32_t height) {
    const qreal factor = scale();
    const QSize size(qRound(width / factor), qRound(height / factor));
    if (!config_.resizable) widget_->setFixedSize(size);
    widget_->resize(size);
    return std::nullopt;
}

MaybeError Window::unminimize() {
    if (widget_->isMinimized()) {
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    }
    return std::nullopt;
}

MaybeError Window::set_focus() {
    widget_->raise();
    widget_->activateWindow();
    if (QWindow* handle = widget_->windowHandle()) handle->requestActivate();
    return std::nullopt;
}

void Window::paint_background(const QColor& color) {
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, color);
    widget_->setPalette(palette);
    page_->setBackgroundColor(color);
}

MaybeError Window::set_background_color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    paint_background(QColor(red, green, blue, alpha));
    return std::nullopt;
}

MaybeBool Window::is_decorated() {
    const QWindow* handle = widget_->windowHandle();
    const Qt::WindowFlags flags = handle != nullptr ? handle->flags() : widget_->windowFlags();
    return !flags.testFlag(Qt::FramelessWindowHint);
}

MaybeError Window::set_decorations(bool on) {
    // QWidget::setWindowFlag would hide a shown window; the native window takes it live.
    QWindow* handle = widget_->windowHandle();
    if (handle == nullptr) return std::string("the window has no native window yet");
    handle->setFlag(Qt::FramelessWindowHint, !on);
    return std::nullopt;
}

}  // namespace nimbrel
