/*
 * Takes the main window's status report, from parsing its tray part to updating the icon. The
 * stored fields are updated first, then the picture, the native menu and the tooltip, and the
 * announcement goes out last. A failure to draw, set the icon or attach the menu ends the command
 * early, with the report already stored but nothing announced. Without a tray icon the report is
 * still stored and announced.
 */
#include "status_report.h"

#include "core/lifecycle.h"
#include "native_menu.h"
#include "tray_base_image.h"
#include "tray_icon.h"

namespace nimbrel {

namespace {

constexpr const char* kRecord = "struct ReportState";

std::string missing_field(const char* key) {
    return std::string("missing field `") + key + "`";
}

}  // namespace

// Accepts the record as an object or as a two-element array and throws ValueMismatch for a missing
// field or a wrong length. The order of the checks decides which error a doubly wrong value gets.
// Extra object keys are ignored, while extra array elements are refused.
velmora::tray::ReportState ArgKind<velmora::tray::ReportState>::read(const nlohmann::json& value) {
    if (value.is_object()) {
        const auto scope = value.find("scope");
        if (scope == value.end()) throw ValueMismatch(missing_field("scope"));
        const std::string scope_text = ArgKind<std::string>::read(*scope);
        const auto mobile = value.find("mobilePushWithDesktop");
        if (mobile == value.end()) throw ValueMismatch(missing_field("mobilePushWithDesktop"));
        return {scope_text, ArgKind<bool>::read(*mobile)};
    }
    if (value.is_array()) {
        const auto elements = std::to_string(value.size());
        if (value.empty()) {
            throw ValueMismatch("invalid length 0, expected " + std::string(kRecord) +
                                " with 2 elements");
        }
        // The first element is converted before the length is judged, so [5] fails on the type of
        // its scope and ["a"] on its length of 1.
        const std::string scope_text = ArgKind<std::string>::read(value[0]);
        if (value.size() == 1) {
            throw ValueMismatch("invalid length 1, expected " + std::string(kRecord) +
                                " with 2 elements");
        }
        const bool mobile = ArgKind<bool>::read(value[1]);
        // Surplus elements are noticed only after both values converted: ["a", true, 0] fails with
        // "invalid length 3".
        if (value.size() > 2) {
            throw ValueMismatch("invalid length " + elements +
                                ", expected fewer elements in array");
        }
        return {scope_text, mobile};
    }
    mismatch("type", value, kRecord);
}

}  // namespace nimbrel

namespace velmora::tray {

std::variant<nimbrel::Icon, std::string> draw_status_icon(nimbrel::AppHandle& app,
                                                          AgentStatus status) {
    // The decoder yields either an icon or an error text, so the error has to be ruled out before
    // the icon is taken from the variant.
    auto base = app.tray().decode_png(tray_base_image());
    if (const auto* error = std::get_if<std::string>(&base)) return kIconDecodeFailed + *error;
    return compose_tray_status_icon(std::get<nimbrel::Icon>(base), status);
}

nimbrel::Answer report_status(TrayState& state, const nimbrel::CommandContext& context,
                              const nimbrel::CommandArgs& call) {
    using nimbrel::Answer;
    const auto text = nimbrel::read_arg<std::string>(call, "status");
    const auto logged_in = nimbrel::read_arg<bool>(call, "loggedIn");
    const auto report = nimbrel::read_arg<std::optional<ReportState>>(call, "trayState");
    if (context.window.label() != core::kMainWindow) return nimbrel::Answer::error("不允许的窗口");
    nimbrel::AppHandle& app = context.app;

    // Signed out overrides the text: "busy" with loggedIn false draws the offline icon, while the
    // event below still carries "busy".
    const AgentStatus status = logged_in ? parse_agent_status(text) : AgentStatus::Offline;
    // A report without trayState is applied as a default-constructed ReportState.
    apply_reported_status(app, state, status, logged_in, report.value_or(ReportState{}));

    if (auto* icon = app.tray_by_id(kTrayIconId)) {
        const auto drawn = draw_status_icon(app, status);
        if (const auto* error = std::get_if<std::string>(&drawn)) return Answer::error(*error);
        if (auto error = icon->set_icon(std::get<nimbrel::Icon>(drawn))) {
            return Answer::error(kIconSetFailed + *error);
        }
        // With the popup in charge the icon must stay without a menu, because an attached one
        // would take the right click back.
        const bool popup_ready =
            state.locked([](TrayFields& fields) { return fields.popup_ready; });
        if (!popup_ready) {
            const bool mobile =
                state.locked([](TrayFields& fields) { return fields.mobile_push_with_desktop; });
            // The menu follows the report's own sign-in flag, not the stored one.
            if (auto error = icon->set_menu(build_tray_menu(status, logged_in, mobile))) {
                return Answer::error(kMenuAttachFailed + *error);
            }
        }
        (void)icon->set_tooltip(kTooltipPrefix + std::string(status_label(status)));
    }
    nlohmann::ordered_json announced = nlohmann::ordered_json::object();
    announced["status"] = text;
    (void)nimbrel::emit_to_every(app, kAgentStatusEvent, announced);
    return Answer::null();
}

}  // namespace velmora::tray
