#include "tray_setup.h"

#include "core/diagnostics.h"
#include "core/lifecycle.h"
#include "native_menu.h"
#include "status_report.h"
#include "tray_base_image.h"
#include "tray_icon.h"
#include "tray_popup.h"

namespace velmora::tray {

nimbrel::MaybeError setup_tray(nimbrel::AppHandle& app, TrayState& state) {
    auto menu = build_tray_menu(AgentStatus::Offline, false, false);
    auto decoded = app.tray().decode_png(tray_base_image());
    if (const auto* error = std::get_if<std::string>(&decoded)) return kIconDecodeFailed + *error;
    const auto& base = std::get<nimbrel::Icon>(decoded);
    auto drawn = compose_tray_status_icon(base, AgentStatus::Offline);
    nimbrel::Icon icon = base;
    if (const auto* error = std::get_if<std::string>(&drawn)) {
        core::write_diagnostic(app, "nimbrel.windows_tray_icon_failed",
                               nlohmann::json{{"error", *error}});
    } else {
        icon = std::get<nimbrel::Icon>(std::move(drawn));
    }

    // Without a tray host the program stays reachable through its main window.
    if (app.tray().available()) {
        nimbrel::TrayIconSpec spec{
            kTrayIconId,
            kOfflineTooltip,
            std::move(icon),
            std::move(menu),
            [&app, &state](const nimbrel::TrayIconEvent& event) {
                on_tray_icon_event(app, state, event);
            },
            [&app, &state](const std::string& item_id) { on_tray_menu_event(app, state, item_id); },
            false,
        };
        if (auto error = app.tray().create_icon(std::move(spec))) return error;
    } else {
        core::write_diagnostic(app, "nimbrel.tray_unavailable");
    }

    return std::nullopt;
}

void open_popup_after_main_load(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                                const nimbrel::PageLoadEvent& event) {
    if (window.label() != core::kMainWindow || event.phase != nimbrel::PageLoadPhase::Finished ||
        app.get_window(kTrayPopupWindow) != nullptr) {
        return;
    }
    if (auto error = app.create_window(tray_popup_window_config())) {
        core::write_diagnostic(app, "nimbrel.tray_popup_setup_failed",
                               nlohmann::json{{"error", *error}});
    }
}

bool keep_main_reachable(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                         nimbrel::WindowEvent& event) {
    if (window.label() != core::kMainWindow ||
        event.kind() != nimbrel::WindowEvent::Kind::CloseRequested ||
        app.tray_by_id(kTrayIconId) != nullptr) {
        return false;
    }
    core::write_diagnostic(app, "nimbrel.close_requested");
    event.prevent_close();
    (void)window.minimize();
    return true;
}

}  // namespace velmora::tray
