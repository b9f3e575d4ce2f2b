// Window state: remembers size, position and the maximised, visible and full-screen states (as
// the flags say) in ".window-state.json" in the application data folder; restores them when a
// window is created and writes them when the program ends through the event loop.
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <algorithm>

#include "app.h"
#include "nimbrel/base/json_text.h"
#include "nimbrel/base/window_state.h"
#include "plugins.h"
#include "window.h"

namespace nimbrel::plugins {

namespace {

using window_state::Rect;
using window_state::SavedStates;
using window_state::SavedWindow;

// availableGeometry leaves out the strips that panels and docks reserve. Positions are
// desktop-wide: a screen to the right of one 1920 wide starts at x = 1920, not 0.
std::vector<Rect> screen_areas() {
    std::vector<Rect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        areas.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    return areas;
}

Rect to_rect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

class WindowState : public Plugin {
  public:
    WindowState(std::vector<std::string> skipped, uint32_t flags)
        : skipped_(std::move(skipped)), flags_(flags) {}

    std::string name() const override { return "window-state"; }

    // A missing folder, an unreadable file or text that does not parse leaves saved_ empty, and
    // windows then keep the geometry they were created with. An empty file_ also tells on_exit
    // that there is nowhere to write.
    void initialize(App& app) override {
        if (const auto dir = app.app_data_dir()) {
            file_ = QString::fromStdString((*dir / window_state::kFileName).string());
        }
        QFile file(file_);
        if (file_.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
        if (const auto value = parse_json_text(file.readAll().toStdString())) {
            saved_ = window_state::states_from_json(*value);
        }
    }

    void on_window_created(App& /*app*/, Window& window) override {
        if (skipped(window.label())) return;
        const auto it = saved_.find(window.label());
        if (it == saved_.end()) return;
        const auto plan = window_state::plan_restore(it->second, flags_, screen_areas());
        QWidget* widget = window.widget();
        if (plan.size) widget->resize(plan.size->width, plan.size->height);
        if (plan.position) widget->move(plan.position->x, plan.position->y);
        // Size and position are set before the state, so they apply to the normal window and not
        // to a maximised one. Starting from the current state keeps bits that are already set.
        Qt::WindowStates states = widget->windowState();
        if (plan.maximize) states |= Qt::WindowMaximized;
        if (plan.fullscreen) states |= Qt::WindowFullScreen;
        widget->setWindowState(states);
        // Shown last, so the window first appears in its restored place and state.
        if (plan.show) window.show();
    }

    void on_exit(App& app) override {
        if (file_.isEmpty()) return;
        // A label without a window at exit keeps the record read at start, so a window that was
        // not opened this time does not lose its place.
        for (Window* window : app.windows()) {
            if (!skipped(window->label())) saved_[window->label()] = capture(*window);
        }
        // The text goes to a temporary file that replaces the old one at commit, so a failed write
        // leaves the earlier state whole.
        QSaveFile file(file_);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(
            QByteArray::fromStdString(to_json_text(window_state::states_to_json(saved_, flags_))));
        file.commit();
    }

  private:
    bool skipped(const std::string& label) const {
        return std::find(skipped_.begin(), skipped_.end(), label) != skipped_.end();
    }

    static SavedWindow capture(const Window& window) {
        const QWidget* widget = window.widget();
        SavedWindow saved;
        // In these states geometry() need not be the size to return to, so normalGeometry() is
        // saved. A window of 800 x 600 maximised on a larger screen is stored as 800 x 600 with
        // maximized set.
        const bool normal = !(widget->windowState() &
                              (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
        saved.geometry = to_rect(normal ? widget->geometry() : widget->normalGeometry());
        saved.maximized = widget->isMaximized();
        saved.fullscreen = widget->isFullScreen();
        saved.visible = widget->isVisible();
        saved.decorated = !(widget->windowFlags() & Qt::FramelessWindowHint);
        return saved;
    }

    std::vector<std::string> skipped_;
    uint32_t flags_;
    QString file_;
    SavedStates saved_;
};

}  // namespace

std::unique_ptr<Plugin> window_state(std::vector<std::string> skipped_labels, uint32_t flags) {
    return std::make_unique<WindowState>(std::move(skipped_labels), flags);
}

}  // namespace nimbrel::plugins
