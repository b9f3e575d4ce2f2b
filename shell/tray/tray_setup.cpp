#include "tray_setup.h"

#include "agent_status.h"
#include "core/diagnostics.h"
#include "core/lifecycle.h"
#include "native_menu.h"
#include "status_report.h"
#include "tray_base_image.h"
#include "tray_icon.h"
#include "tray_popup.h"

namespace velmora::tray {

namespace {

// The status dot on the base image, or the plain base image when the dot cannot be drawn
// (logged); the error text when the base image does not decode.
std::variant<nimbrel::Icon, std::string> tray_icon_image(nimbrel::AppHandle& app,
                                                         AgentStatus status) {
    auto decoded = app.tray().decode_png(tray_base_image());
    if (const auto* error = std::get_if<std::string>(&decoded)) return kIconDecodeFailed + *error;
    auto drawn = compose_tray_status_icon(std::get<nimbrel::Icon>(decoded), status);
    if (const auto* error = std::get_if<std::string>(&drawn)) {
        core::write_diagnostic(app, "nimbrel.windows_tray_icon_failed",
                               nlohmann::json{{"error", *error}});
        return std::get<nimbrel::Icon>(std::move(decoded));
    }
    return std::get<nimbrel::Icon>(std::move(drawn));
}

// The icon "main" as the tray's state stands: its status, and the native menu unless the popup
// has taken right clicks over.
nimbrel::MaybeError create_tray_icon(nimbrel::AppHandle& app, TrayState& state) {
    const auto [status, logged_in, mobile, popup_ready] = state.locked([](TrayFields& fields) {
        return std::tuple{parse_agent_status(fields.status), fields.logged_in,
                          fields.mobile_push_with_desktop, fields.popup_ready};
    });
    auto image = tray_icon_image(app, status);
    if (const auto* error = std::get_if<std::string>(&image)) return *error;
    nimbrel::TrayIconSpec spec{
        kTrayIconId,
        kTooltipPrefix + std::string(status_label(status)),
        std::get<nimbrel::Icon>(std::move(image)),
        build_tray_menu(status, logged_in, mobile),
        [&app, &state](const nimbrel::TrayIconEvent& event) {
            on_tray_icon_event(app, state, event);
        },
        [&app, &state](const std::string& item_id) { on_tray_menu_event(app, state, item_id); },
        false,
    };
    if (auto error = app.tray().create_icon(std::move(spec))) return error;
    if (popup_ready) (void)app.tray_by_id(kTrayIconId)->remove_menu();
    return std::nullopt;
}

// The hidden popup window; a failure is logged and start-up goes on with the native menu.
void create_tray_popup(nimbrel::AppHandle& app) {
    if (auto error = app.create_window(tray_popup_window_config())) {
        core::write_diagnostic(app, "nimbrel.tray_popup_setup_failed",
                               nlohmann::json{{"error", *error}});
    }
}

// The icon, or none without a tray host: the program then stays reachable through its main
// window, but the base image must decode all the same.
nimbrel::MaybeError create_first_icon(nimbrel::AppHandle& app, TrayState& state) {
    if (app.tray().available()) return create_tray_icon(app, state);
    const auto image = tray_icon_image(app, AgentStatus::Offline);
    if (const auto* error = std::get_if<std::string>(&image)) return *error;
    core::write_diagnostic(app, "nimbrel.tray_unavailable");
    return std::nullopt;
}

}  // namespace

nimbrel::MaybeError setup_tray(nimbrel::AppHandle& app, TrayState& state) {
    app.tray().on_availability_changed(
        [&app, &state](bool available) { follow_tray_host(app, state, available); });
    if (auto error = create_first_icon(app, state)) return error;
    create_tray_popup(app);
    return std::nullopt;
}

void follow_tray_host(nimbrel::AppHandle& app, TrayState& state, bool available) {
    if (!available) {
        core::write_diagnostic(app, "nimbrel.tray_unavailable");
        return;
    }
    core::write_diagnostic(app, "nimbrel.tray_available");
    if (app.tray_by_id(kTrayIconId) != nullptr) return;
    if (auto error = create_tray_icon(app, state)) {
        core::write_diagnostic(app, "nimbrel.tray_icon_failed", nlohmann::json{{"error", *error}});
    }
}

bool keep_main_reachable(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                         nimbrel::WindowEvent& event) {
    if (window.label() != core::kMainWindow ||
        event.kind() != nimbrel::WindowEvent::Kind::CloseRequested ||
        (app.tray_by_id(kTrayIconId) != nullptr && app.tray().available())) {
        return false;
    }
    core::write_diagnostic(app, "nimbrel.close_requested");
    event.prevent_close();
    (void)window.minimize();
    return true;
}

}  // namespace velmora::tray
