/*
 * Puts tray icons on the desktop through Qt and passes clicks and menu choices to the callbacks in
 * each icon's spec. The facility owns the icons by id; each icon owns its menu and a helper that
 * copies the tooltip into the title of Qt's icon window. A timer polls for the tray host and
 * reports a change to one handler. PNG decoding stands apart and touches no icon.
 */
#include "tray_facility.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QImageReader>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "window.h"

namespace nimbrel {

namespace {

// The pointer in physical pixels of the virtual screen.
QPointF physical_pointer() {
    // Qt gives the pointer in logical pixels: at a ratio of 2, (100, 50) becomes (200, 100). Where
    // no screen covers the point, the scale is 1.
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    const qreal scale = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    return QPointF(pointer) * scale;
}

// Qt reports a finished activation; a click has no separate press and release here.
std::optional<TrayIconEvent> event_of(QSystemTrayIcon::ActivationReason reason) {
    const QPointF at = physical_pointer();
    // The starting values already describe a left click, so each other reason changes just one
    // field.
    TrayIconEvent event{TrayIconEvent::Kind::Click, at.x(), at.y(), TrayButton::Left,
                        TrayButtonState::Up};
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return event;
        case QSystemTrayIcon::Context:
            event.button = TrayButton::Right;
            return event;
        case QSystemTrayIcon::MiddleClick:
            event.button = TrayButton::Middle;
            return event;
        case QSystemTrayIcon::DoubleClick:
            event.kind = TrayIconEvent::Kind::DoubleClick;
            return event;
        case QSystemTrayIcon::Unknown:
            break;
    }
    return std::nullopt;
}

// Qt's X11 tray icon is a window of its own, made anew whenever a tray host appears; carrying
// the tooltip as its name lets tray hosts and desktop tools read it.
class IconWindowNamer : public QObject {
  public:
    // The filter sits on the whole application because the icon window does not exist yet and may
    // be replaced; the application object must therefore exist first.
    explicit IconWindowNamer(const QSystemTrayIcon& icon) : icon_(icon) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && is_icon_window(watched)) {
            static_cast<QWidget*>(watched)->setWindowTitle(icon_.toolTip());
        }
        return false;
    }

    // Covers a tooltip changed while the icon window is already visible, when no Show event would
    // come.
    void name_shown() const {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (is_icon_window(widget)) widget->setWindowTitle(icon_.toolTip());
        }
    }

  private:
    static bool is_icon_window(const QObject* object) {
        return object->isWidgetType() &&
               object->objectName() == QLatin1String("QSystemTrayIconSys");
    }

    const QSystemTrayIcon& icon_;
};

// How often a tray host's coming and going is looked for: Qt asks the X server only while
// there is none (it keeps the host's window once found and learns of its end).
constexpr int kTrayHostCheckMs = 2000;

}  // namespace

class QtTrayFacility::Icon final : public TrayIconHandle {
  public:
    explicit Icon(TrayIconSpec spec) : spec_(std::move(spec)) {
        icon_.setIcon(QIcon(QPixmap::fromImage(icon_image(spec_.icon))));
        QObject::connect(&icon_, &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
        (void)set_menu(spec_.menu);
        // Shown before the tooltip is set, so that name_shown() can find an icon window that
        // already exists.
        icon_.show();
        (void)set_tooltip(spec_.tooltip);
    }

    MaybeError set_tooltip(const std::string& text) override {
        icon_.setToolTip(QString::fromStdString(text));
        namer_.name_shown();
        return std::nullopt;
    }

    MaybeError set_icon(const nimbrel::Icon& icon) override {
        // A 32 by 32 icon needs at least 4096 bytes. The product is computed in size_t, so large
        // sizes do not wrap at 32 bits. A refused image leaves the present icon in place.
        if (icon.width == 0 || icon.height == 0 ||
            icon.rgba.size() < size_t{icon.width} * icon.height * 4) {
            return std::string("the icon image has no pixels");
        }
        icon_.setIcon(QIcon(QPixmap::fromImage(icon_image(icon))));
        return std::nullopt;
    }

    // Builds the whole new menu before swapping it in. An item with an empty id becomes a
    // separator.
    MaybeError set_menu(const std::vector<TrayMenuItem>& items) override {
        auto menu = std::make_unique<QMenu>();
        for (const auto& item : items) {
            if (item.id.empty()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromStdString(item.text));
            action->setEnabled(item.enabled);
            // The id is copied into the handler because the caller's items may be gone by the time
            // of the click.
            QObject::connect(action, &QAction::triggered, [this, id = item.id] {
                if (spec_.on_menu) spec_.on_menu(id);
            });
        }
        // The tray icon does not take ownership of the menu; menu_ does. The new one is attached
        // before the old one is let go.
        icon_.setContextMenu(menu.get());
        // A menu may be replaced from inside one of its own actions: the old one goes later.
        if (menu_) menu_.release()->deleteLater();
        menu_ = std::move(menu);
        return std::nullopt;
    }

    MaybeError remove_menu() override {
        icon_.setContextMenu(nullptr);
        if (menu_) menu_.release()->deleteLater();
        return std::nullopt;
    }

    // Opens at the pointer and returns at once, without waiting for a choice. After remove_menu()
    // there is no menu and the error is returned.
    MaybeError popup_menu() override {
        if (!menu_) return std::string("the tray icon has no menu");
        menu_->popup(QCursor::pos());
        return std::nullopt;
    }

  private:
    void activated(QSystemTrayIcon::ActivationReason reason) const {
        if (!spec_.on_event) return;
        if (const auto event = event_of(reason)) spec_.on_event(*event);
    }

    TrayIconSpec spec_;
    QSystemTrayIcon icon_;
    // Holds a reference to icon_, so it must stay declared after it.
    IconWindowNamer namer_{icon_};
    std::unique_ptr<QMenu> menu_;
};

// Defined here, where Icon is a complete type, as the map of unique_ptr needs for destroying its
// entries.
QtTrayFacility::QtTrayFacility() = default;
QtTrayFacility::~QtTrayFacility() = default;

MaybeError QtTrayFacility::create_icon(TrayIconSpec spec) {
    if (icons_.count(spec.id) != 0) return "tray icon " + spec.id + " exists";
    if (!available()) return std::string("the desktop has no tray");
    // Copied out first, because spec is moved away in the same call that needs the key.
    auto id = spec.id;
    icons_.emplace(std::move(id), std::make_unique<Icon>(std::move(spec)));
    return std::nullopt;
}

// The map keeps ownership; the caller gets a plain pointer, null for an unknown id.
TrayIconHandle* QtTrayFacility::icon(std::string_view id) {
    const auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : it->second.get();
}

bool QtTrayFacility::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// The handler hears changes from now on, not the present state. A second call replaces the handler
// and the compared state but keeps the running timer.
void QtTrayFacility::on_availability_changed(std::function<void(bool available)> handler) {
    availability_handler_ = std::move(handler);
    was_available_ = available();
    if (availability_timer_) return;
    availability_timer_ = std::make_unique<QTimer>();
    QObject::connect(availability_timer_.get(), &QTimer::timeout, [this] { check_availability(); });
    availability_timer_->start(kTrayHostCheckMs);
}

// A host that goes and returns between two checks is not noticed. The new state is stored before
// the handler runs, so a nested check does not report it twice.
void QtTrayFacility::check_availability() {
    const bool now = available();
    if (now == was_available_) return;
    was_available_ = now;
    if (availability_handler_) availability_handler_(now);
}

// The format is fixed to PNG, so other image data ends in the reader's error text.
DecodedImage QtTrayFacility::decode_png(const std::vector<uint8_t>& bytes) const {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    if (image.isNull()) return reader.errorString().toStdString();
    // This format lays bytes out as R, G, B, A on any machine. Copying by scan line depends on no
    // row padding: a 3 by 2 image gives two rows of 12 bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    nimbrel::Icon icon{
        static_cast<unsigned>(rgba.width()), static_cast<unsigned>(rgba.height()), {}};
    icon.rgba.reserve(size_t{icon.width} * icon.height * 4);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        icon.rgba.insert(icon.rgba.end(), row, row + size_t{icon.width} * 4);
    }
    return icon;
}

}  // namespace nimbrel
