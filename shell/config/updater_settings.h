#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora::config {

// Reads one environment setting; nullopt when it is unset or empty.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> process_environment(const char* name);

// The updater plug-in's settings: the endpoint ".../uploads/install/latest.json" on the configured
// host and the configured minisign key (base64 of the key file), each replaced by
// VELMORA_UPDATE_ENDPOINT or VELMORA_UPDATE_PUBKEY when set (a deployer's own update host, the
// local host of the tests); the Windows install mode.
nlohmann::json updater_settings(const EnvironmentReader& environment = process_environment);

}  // namespace velmora::config
