#include "updater_settings.h"

#include <cstdlib>

#ifndef VELMORA_UPDATE_HOST
#error "VELMORA_UPDATE_HOST must be set by the build"
#endif
#ifndef VELMORA_UPDATE_PUBKEY
#error "VELMORA_UPDATE_PUBKEY must be set by the build"
#endif

namespace velmora::config {

std::optional<std::string> process_environment(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read at start-up
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

nlohmann::json updater_settings(const EnvironmentReader& environment) {
    const auto endpoint = environment("VELMORA_UPDATE_ENDPOINT")
                              .value_or(std::string("https://") + VELMORA_UPDATE_HOST +
                                        "/uploads/install/latest.json");
    return {{"endpoints", {endpoint}},
            {"pubkey", environment("VELMORA_UPDATE_PUBKEY").value_or(VELMORA_UPDATE_PUBKEY)},
            {"windows", {{"installMode", "passive"}}}};
}

}  // namespace velmora::config
