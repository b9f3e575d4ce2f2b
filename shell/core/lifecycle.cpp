#include "lifecycle.h"

#include <cctype>
#include <string>

#include "diagnostics.h"

namespace velmora::core {

namespace {

// Lower-cased, percent-decoded form of a query key, so "login%54icket" is recognised too.
std::string normalized_key(std::string_view key) {
    std::string out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c == '%' && i + 2 < key.size() &&
            std::isxdigit(static_cast<unsigned char>(key[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(key[i + 2]))) {
            c = static_cast<char>(std::stoi(std::string(key.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        }
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

}  // namespace

std::string redact_login_ticket(std::string_view url) {
    std::string out;
    std::size_t key_start = 0;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        out.push_back(c);
        if (c == '?' || c == '&' || c == '#') {
            key_start = i + 1;
        } else if (c == '=' &&
                   normalized_key(url.substr(key_start, i - key_start)) == "loginticket") {
            std::size_t end = url.find_first_of("&#", i + 1);
            if (end == std::string_view::npos) end = url.size();
            out += "[redacted]";
            i = end - 1;
            key_start = end;
        }
    }
    return out;
}

void log_page_load(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                   const nimbrel::PageLoadEvent& event) {
    const char* phase = event.phase == nimbrel::PageLoadPhase::Started ? "Started" : "Finished";
    write_diagnostic(
        app, "nimbrel.page_load",
        nlohmann::json{
            {"label", window.label()}, {"url", redact_login_ticket(event.url)}, {"event", phase}});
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
