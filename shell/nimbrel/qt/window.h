#pragma once

#include <QPointer>
#include <QWebEnginePage>
#include <QWidget>
#include <memory>
#include <string>

#include "nimbrel/base/app_config.h"
#include "nimbrel/base/events.h"
#include "nimbrel/base/window_handle.h"

class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
class QWebChannel;

namespace nimbrel {

class App;
class PageBridge;
class ResizeEdges;
class Window;

// The engine's reason for a page process's end, as the page-process-end hook gets it.
std::string termination_reason(QWebEnginePage::RenderProcessTerminationStatus status);

// The RGBA pixels of a configured icon as an image.
QImage icon_image(const Icon& icon);

// The top-level widget of a window; turns the system's close into the window-event hook.
class WindowWidget : public QWidget {
    Q_OBJECT

  public:
    explicit WindowWidget(Window& owner);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    Window& owner_;
};

// A window by label with its web view, page and page bridge.
class Window : public WindowHandle {
  public:
    Window(App& app, const WindowConfig& config, QWebEngineProfile* profile,
           const std::string& page_script);
    ~Window() override;

    // WindowHandle
    std::string label() const override { return label_; }
    MaybeError show() override;
    MaybeError hide() override;
    MaybeError minimize() override;
    MaybeError unminimize() override;
    MaybeError set_focus() override;
    MaybeError set_position(int32_t x, int32_t y) override;
    MaybeError set_size(uint32_t width, uint32_t height) override;
    MaybeError set_background_color(uint8_t red, uint8_t green, uint8_t blue,
                                    uint8_t alpha) override;
    MaybeBool is_decorated() override;
    MaybeError set_decorations(bool on) override;
    MaybeError reload() override;

    QWidget* widget() const { return widget_.get(); }
    const WindowConfig& config() const { return config_; }
    QWebEnginePage* page() const { return page_; }
    PageBridge* bridge() const { return bridge_; }
    App& app() const { return app_; }

    // Loads the configured page and shows the window when the configuration says so.
    void open();

  private:
    friend class WindowWidget;
    bool close_requested();
    void focus_lost();
    qreal scale() const;
    void apply_geometry(const WindowConfig& config);
    void install_page_script(const std::string& source);
    void connect_page_load();
    // The bridge's web channel, given to the page once and kept for every document after.
    void attach_channel();
    void loading_changed(const QWebEngineLoadingInfo& info);
    void page_process_ended(const PageProcessEnd& end);
    void keep_on_origin();
    void paint_background(const QColor& color);

    App& app_;
    std::string label_;
    WindowConfig config_;
    std::unique_ptr<WindowWidget> widget_;
    QWebEngineView* view_ = nullptr;
    QWebEnginePage* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    PageBridge* bridge_ = nullptr;
    ResizeEdges* resize_edges_ = nullptr;
};

}  // namespace nimbrel
