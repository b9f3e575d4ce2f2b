// The "window" area: what a page may do to its own window. Nothing here shows, hides, focuses,
// moves or resizes a window; the allowed-operations table keeps those to the shell's own code.
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "app.h"
#include "core_operations.h"
#include "launcher_entry.h"
#include "window.h"

namespace nimbrel {

namespace {

constexpr int kIconSize = 64;
constexpr int kOverlaySize = 36;

void change_state(QWidget* widget, Qt::WindowState state, bool on) {
    const Qt::WindowStates states = widget->windowState();
    widget->setWindowState(on ? states | state : states & ~state);
}

// The default window icon with the overlay in its lower right corner: the Linux taskbars show
// the window icon where Windows would draw an overlay on the taskbar button.
QIcon overlaid_icon(const QImage& base, const QImage& overlay) {
    QImage canvas(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, kIconSize, kIconSize), base);
    painter.drawImage(
        QRect(kIconSize - kOverlaySize, kIconSize - kOverlaySize, kOverlaySize, kOverlaySize),
        overlay);
    painter.end();
    return {QPixmap::fromImage(canvas)};
}

MaybeError set_overlay_icon(App& app, QWidget* widget, const std::optional<ByteList>& bytes) {
    const QImage base = icon_image(app.context().default_window_icon);
    if (!bytes) {
        widget->setWindowIcon(QIcon(QPixmap::fromImage(base)));
        return std::nullopt;
    }
    // Only PNG, the form the page draws: no other decoder sees what the page sends.
    const QImage overlay = QImage::fromData(bytes->data(), static_cast<int>(bytes->size()), "PNG");
    if (overlay.isNull()) return std::string("the overlay icon is not an image");
    widget->setWindowIcon(overlaid_icon(base, overlay));
    return std::nullopt;
}

// A move the window manager runs while the primary button stays pressed.
MaybeError start_dragging(QWidget* widget) {
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        return std::string("no primary button press to drag the window with");
    }
    QWindow* handle = widget->windowHandle();
    if (handle == nullptr || !handle->startSystemMove()) {
        return std::string("the window manager cannot move the window");
    }
    return std::nullopt;
}

void request_user_attention(QWidget* widget, const CommandArgs& args) {
    const auto kind = read_arg<std::optional<std::string>>(args, "value");
    // Without a kind the request is withdrawn; X11 has no call for that, and the window
    // manager drops the urgency hint itself once the window is activated.
    if (!kind) return;
    if (*kind != "informational" && *kind != "critical") {
        reject_arg(args, "value",
                   "unknown variant \"" + *kind + "\", expected `critical` or `informational`");
    }
    QApplication::alert(widget, 0);
}

}  // namespace

bool handle_window_operation(App& app, Window& window, std::string_view operation, Invoke& call) {
    QWidget* widget = window.widget();
    const CommandArgs args = args_of(call);
    const auto done = [&](const MaybeError& error = std::nullopt) {
        if (error) {
            call.responder->reject(*error);
        } else {
            call.responder->resolve(nullptr);
        }
        return true;
    };
    const auto answer = [&](bool value) {
        call.responder->resolve(value);
        return true;
    };
    const bool maximized = widget->isMaximized();

    if (operation == "minimize") {
        change_state(widget, Qt::WindowMinimized, true);
        return done();
    }
    if (operation == "maximize" || operation == "unmaximize") {
        change_state(widget, Qt::WindowMaximized, operation == "maximize");
        return done();
    }
    if (operation == "toggle_maximize") {
        change_state(widget, Qt::WindowMaximized, !maximized);
        return done();
    }
    // A double click on a drag region: only a window that may be maximised.
    if (operation == "internal_toggle_maximize") {
        if (window.config().resizable && window.config().maximizable) {
            change_state(widget, Qt::WindowMaximized, !maximized);
        }
        return done();
    }
    // The same path as the window manager's close request.
    if (operation == "close") {
        widget->close();
        return done();
    }
    if (operation == "start_dragging") return done(start_dragging(widget));
    if (operation == "is_maximized") return answer(maximized);
    if (operation == "is_minimized") return answer(widget->isMinimized());
    if (operation == "is_visible") return answer(widget->isVisible());
    if (operation == "is_focused") return answer(widget->isActiveWindow());
    if (operation == "is_always_on_top") {
        const QWindow* handle = widget->windowHandle();
        return answer(handle != nullptr && handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    }
    if (operation == "set_always_on_top") {
        const bool on = read_arg<bool>(args, "value");
        // QWidget::setWindowFlag would hide a shown window; the native window takes it live.
        QWindow* handle = widget->windowHandle();
        if (handle == nullptr) return done(std::string("the window has no native window yet"));
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
        return done();
    }
    if (operation == "request_user_attention") {
        request_user_attention(widget, args);
        return done();
    }
    if (operation == "set_badge_count") {
        update_launcher_count(read_arg<std::optional<uint64_t>>(args, "value"));
        return done();
    }
    if (operation == "set_overlay_icon") {
        return done(
            set_overlay_icon(app, widget, read_arg<std::optional<ByteList>>(args, "value")));
    }
    return false;
}

}  // namespace nimbrel
