#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora::config {

// Reads one environment setting; nullopt when it is unset or empty.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_environment(const char* name);

// The updater plug-in's settings: the endpoint ".../uploads/install/latest.json" on the host and
// the minisign key (base64 of the key file) fixed at build time; the Windows install mode. Only
// with `honour_environment` (a build with the test hooks: the suites' local update host)
// VELMORA_UPDATE_ENDPOINT and VELMORA_UPDATE_PUBKEY replace them when set: in any other build
// whoever sets the program's environment could swap the source and the key it trusts.
nlohmann::json updater_settings(bool honour_environment,
                                const EnvironmentReader& environment = process_environment);

// The settings of this build (the environment honoured only in a build with the test hooks).
nlohmann::json build_updater_settings();

// Whether the settings carry a key; without one updates are off.
bool has_update_key(const nlohmann::json& settings);

}  // namespace velmora::config
