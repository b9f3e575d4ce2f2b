/*
 * Runs the tray icon's clicks and its native menu, which stands in whenever the popup is not
 * ready. The popup_ready flag decides who answers a right click: while it is false the attached
 * menu does, and once it is true the popup is opened from here. Any failure of the popup clears
 * the flag and attaches a freshly built menu. Menu choices other than quitting become requests and
 * do not change the stored status here.
 */
#include "native_menu.h"

#include "core/diagnostics.h"
#include "core/lifecycle.h"
#include "tray_popup.h"

namespace velmora::tray {

namespace {

// The order here is the order of the items in the menu.
constexpr AgentStatus kMenuStatuses[] = {AgentStatus::Online, AgentStatus::Busy, AgentStatus::Away,
                                         AgentStatus::Offline};

// Used both to build the items and to recognise a chosen one, so the two cannot drift apart; Busy
// gives "status-busy".
std::string status_item_id(AgentStatus status) {
    return "status-" + std::string(status_name(status));
}

}  // namespace

std::string status_menu_label(AgentStatus status, AgentStatus current) {
    const std::string label(status_label(status));
    return status == current ? "✓ " + label : label;
}

std::vector<nimbrel::TrayMenuItem> build_tray_menu(AgentStatus current, bool logged_in,
                                                   bool mobile_push_with_desktop) {
    std::vector<nimbrel::TrayMenuItem> items;
    for (const AgentStatus status : kMenuStatuses) {
        items.push_back({status_item_id(status), status_menu_label(status, current),
                         logged_in && status != current});
    }
    // The check mark shows the present setting, and choosing the item asks for the opposite one.
    items.push_back(
        {"mobile-notify", mobile_push_with_desktop ? "✓ 手机通知" : "手机通知", logged_in});
    items.push_back({"", "", true});
    items.push_back({"quit", "退出程序", true});
    return items;
}

void on_tray_menu_event(nimbrel::AppHandle& app, TrayState& state, const std::string& item_id) {
    if (item_id == "quit") {
        core::write_diagnostic(app, "nimbrel.tray_quit");
        app.exit(0);
        return;
    }
    // Only ids that the menu itself can produce are passed on; an unknown id falls through and
    // does nothing.
    for (const AgentStatus status : kMenuStatuses) {
        if (item_id == status_item_id(status)) {
            on_native_tray_menu_item(app, state, item_id);
            return;
        }
    }
    if (item_id == "mobile-notify") on_native_tray_menu_item(app, state, item_id);
}

void on_native_tray_menu_item(nimbrel::AppHandle& app, TrayState& state,
                              const std::string& item_id) {
    std::string scope;
    std::optional<bool> enabled;
    // Scope and switch are copied under one lock so that they belong together, and the request is
    // made after it is released. With mobile push on, "mobile-notify" sends enabled = false; a
    // status item leaves enabled empty.
    state.locked([&](TrayFields& fields) {
        scope = fields.scope;
        if (item_id == "mobile-notify") enabled = !fields.mobile_push_with_desktop;
    });
    // The popup shows the outcome when it is opened; the native menu has no place for it.
    (void)request_tray_change(app, state, scope, item_id, enabled);
}

void on_tray_icon_event(nimbrel::AppHandle& app, TrayState& state,
                        const nimbrel::TrayIconEvent& event) {
    using Kind = nimbrel::TrayIconEvent::Kind;
    // A click reports press and release separately; acting on the release alone makes it count
    // once.
    if (event.kind != Kind::Click || event.state != nimbrel::TrayButtonState::Up) return;
    if (event.button == nimbrel::TrayButton::Left) {
        core::show_main_window(app, "nimbrel.tray_left_click");
        return;
    }
    if (event.button != nimbrel::TrayButton::Right) return;
    if (!state.locked([](TrayFields& fields) { return fields.popup_ready; })) return;
    if (auto error = show_tray_popup(app, state, event.x, event.y)) {
        core::write_diagnostic(app, "nimbrel.tray_popup_failed", nlohmann::json{{"error", *error}});
        show_native_tray_menu(app, state);
    }
}

nimbrel::TrayIconHandle* return_to_native_tray_menu(nimbrel::AppHandle& app, TrayState& state) {
    // Clearing the flag and reading the menu's values share one lock, so no report can slip in
    // between them. The flag is cleared even when there is no icon.
    const auto [status, logged_in, mobile] = state.locked([](TrayFields& fields) {
        fields.popup_ready = false;
        return std::tuple{parse_agent_status(fields.status), fields.logged_in,
                          fields.mobile_push_with_desktop};
    });
    auto* icon = app.tray_by_id(kTrayIconId);
    if (icon != nullptr) (void)icon->set_menu(build_tray_menu(status, logged_in, mobile));
    return icon;
}

void show_native_tray_menu(nimbrel::AppHandle& app, TrayState& state) {
    auto* icon = return_to_native_tray_menu(app, state);
    // The menu is opened only while the main window exists, although it has been attached either
    // way.
    if (icon != nullptr && app.get_window(core::kMainWindow) != nullptr) (void)icon->popup_menu();
}

void on_popup_page_process_end(nimbrel::AppHandle& app, TrayState& state,
                               nimbrel::WindowHandle& window) {
    if (window.label() != kTrayPopupWindow) return;
    (void)window.hide();
    (void)return_to_native_tray_menu(app, state);
}

}  // namespace velmora::tray
