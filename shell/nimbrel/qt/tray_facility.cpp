#include "tray_facility.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "window.h"

namespace nimbrel {

class QtTrayFacility::Icon : public TrayIconHandle {
  public:
    explicit Icon(TrayIconSpec spec) : spec_(std::move(spec)) {
        icon_.setIcon(QIcon(QPixmap::fromImage(icon_image(spec_.icon))));
        icon_.setToolTip(QString::fromStdString(spec_.tooltip));
        QObject::connect(&icon_, &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) { clicked(reason); });
        (void)set_menu(spec_.menu);
        icon_.show();
    }

    MaybeError set_tooltip(const std::string& text) override {
        icon_.setToolTip(QString::fromStdString(text));
        return std::nullopt;
    }

    MaybeError set_menu(const std::vector<TrayMenuItem>& items) override {
        auto menu = std::make_unique<QMenu>();
        for (const auto& item : items) {
            if (item.id.empty()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromStdString(item.text));
            action->setEnabled(item.enabled);
            QObject::connect(action, &QAction::triggered, [this, id = item.id] {
                if (spec_.on_menu) spec_.on_menu(id);
            });
        }
        icon_.setContextMenu(menu.get());
        menu_ = std::move(menu);
        return std::nullopt;
    }

    MaybeError remove_menu() override {
        icon_.setContextMenu(nullptr);
        menu_.reset();
        return std::nullopt;
    }

  private:
    void clicked(QSystemTrayIcon::ActivationReason reason) {
        if (!spec_.on_click) return;
        if (reason == QSystemTrayIcon::Trigger) spec_.on_click(TrayClick::Primary);
        if (reason == QSystemTrayIcon::Context) spec_.on_click(TrayClick::Secondary);
        if (reason == QSystemTrayIcon::DoubleClick) spec_.on_click(TrayClick::Double);
    }

    TrayIconSpec spec_;
    QSystemTrayIcon icon_;
    std::unique_ptr<QMenu> menu_;
};

QtTrayFacility::QtTrayFacility() = default;
QtTrayFacility::~QtTrayFacility() = default;

MaybeError QtTrayFacility::create_icon(TrayIconSpec spec) {
    if (icons_.count(spec.id) != 0) return "tray icon " + spec.id + " exists";
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return std::string("the desktop has no tray");
    auto id = spec.id;
    icons_.emplace(std::move(id), std::make_unique<Icon>(std::move(spec)));
    return std::nullopt;
}

TrayIconHandle* QtTrayFacility::icon(std::string_view id) {
    const auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : it->second.get();
}

}  // namespace nimbrel
