#include "page_recovery.h"

#include <utility>

#include "diagnostics.h"
#include "lifecycle.h"

namespace velmora::core {

PageRecovery::PageRecovery(std::function<uint64_t()> now_ms) : now_ms_(std::move(now_ms)) {}

std::string page_given_up_text(const std::string& label) {
    std::string page = "窗口 " + label + " 的页面";
    if (label == kMainWindow) page = "主窗口的页面";
    if (label == "tray-menu") page = "托盘菜单的页面";
    return page + "在一分钟内多次意外结束，已停止自动重新加载。重新启动程序即可恢复。";
}

void PageRecovery::on_page_process_end(nimbrel::AppHandle& app, nimbrel::WindowHandle& window,
                                       const nimbrel::PageProcessEnd& end) {
    const std::string label = window.label();
    auto& recent = reloads_[label];
    const uint64_t now = now_ms_();
    while (!recent.empty() && now - recent.front() >= kPageReloadSpanMs) recent.pop_front();
    const bool reload = recent.size() < kMaxPageReloads;
    write_diagnostic(app, "nimbrel.page_process_ended",
                     nlohmann::json{{"label", label},
                                    {"reason", end.reason},
                                    {"exitCode", end.exit_code},
                                    {"reload", reload}});
    if (reload) {
        recent.push_back(now);
        if (auto error = window.reload()) {
            write_diagnostic(app, "nimbrel.page_reload_failed",
                             nlohmann::json{{"label", label}, {"error", *error}});
        }
        return;
    }
    if (!given_up_.insert(label).second) return;
    write_diagnostic(app, "nimbrel.page_reload_given_up",
                     nlohmann::json{{"label", label}, {"reloads", recent.size()}});
    app.offer_restart(page_given_up_text(label));
}

}  // namespace velmora::core
