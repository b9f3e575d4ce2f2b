#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin.h"

namespace nimbrel::plugins {

// Called in the running instance with the second start's arguments and working directory.
using SingleInstanceCallback =
    std::function<void(AppHandle&, const std::vector<std::string>&, const std::string&)>;

std::unique_ptr<Plugin> single_instance(SingleInstanceCallback callback);
std::unique_ptr<Plugin> clipboard();
std::unique_ptr<Plugin> window_state(std::vector<std::string> skipped_labels, uint32_t flags);
// The notification plug-in's page script, with its platform placeholder "__TEMPLATE_windows__".
std::string notification_page_script_template();
std::unique_ptr<Plugin> notification(std::string page_script);
// `on_chosen` hears every path the agent chooses in a save dialog (on the main thread).
using DialogChoiceCallback = std::function<void(const std::string& path)>;
std::unique_ptr<Plugin> dialog(DialogChoiceCallback on_chosen = {});
std::unique_ptr<Plugin> shell_open();
std::unique_ptr<Plugin> process();
std::unique_ptr<Plugin> updater();

}  // namespace nimbrel::plugins
