#include "lifecycle.h"

#include "diagnostics.h"

namespace velmora::core {

void log_page_load(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                   const nimbrel::PageLoadEvent& event) {
    const char* phase = event.phase == nimbrel::PageLoadPhase::Started ? "Started" : "Finished";
    write_diagnostic(
        app, "nimbrel.page_load",
        nlohmann::json{{"label", window.label()}, {"url", event.url}, {"event", phase}});
}

void hide_main_on_close(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                        nimbrel::WindowEvent& event) {
    if (window.label() != kMainWindow) return;
    if (event.kind() != nimbrel::WindowEvent::Kind::CloseRequested) return;
    write_diagnostic(app, "nimbrel.close_requested");
    event.prevent_close();
    (void)window.hide();
}

void show_main_window(nimbrel::AppHandle& app, std::string_view key) {
    write_diagnostic(app, key);
    nimbrel::WindowHandle* window = app.get_window(kMainWindow);
    if (window == nullptr) return;
    (void)window->unminimize();
    (void)window->show();
    (void)window->set_focus();
}

void on_single_instance(nimbrel::AppHandle& app, const std::vector<std::string>& /*arguments*/,
                        const std::string& /*working_directory*/) {
    show_main_window(app, "nimbrel.single_instance");
}

}  // namespace velmora::core
