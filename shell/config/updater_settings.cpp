/*
 * Assembles the updater plug-in's JSON from build macros, with overrides from an environment
 * reader where allowed, and tells whether a key is present. The reader is a parameter, so a caller
 * can supply values without changing the process environment.
 */
#include "updater_settings.h"

#include <cstdlib>

#ifndef VELMORA_UPDATE_HOST
#error "VELMORA_UPDATE_HOST must be set by the build"
#endif
#ifndef VELMORA_UPDATE_PUBKEY
#error "VELMORA_UPDATE_PUBKEY must be set by the build"
#endif
#ifndef VELMORA_TEST_HOOKS
#error "VELMORA_TEST_HOOKS must be set by the build"
#endif

namespace velmora::config {

std::optional<std::string> process_environment(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read at start-up
    // An empty variable counts as unset, so it cannot blank out the built-in endpoint or key.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

nlohmann::json updater_settings(bool honour_environment, const EnvironmentReader& environment) {
    // When the environment is not honoured the reader is not called at all, and both value_or
    // fallbacks apply.
    const auto setting = [&](const char* name) {
        return honour_environment ? environment(name) : std::nullopt;
    };
    const auto endpoint = setting("VELMORA_UPDATE_ENDPOINT")
                              .value_or(std::string("https://") + VELMORA_UPDATE_HOST +
                                        "/uploads/install/latest.json");
    return {{"endpoints", {endpoint}},
            {"pubkey", setting("VELMORA_UPDATE_PUBKEY").value_or(VELMORA_UPDATE_PUBKEY)},
            {"windows", {{"installMode", "passive"}}}};
}

nlohmann::json build_updater_settings() {
    return updater_settings(VELMORA_TEST_HOOKS != 0);
}

// A missing entry, a value that is not a string and an empty string all give false. The key's
// format is not checked.
bool has_update_key(const nlohmann::json& settings) {
    const auto key = settings.find("pubkey");
    return key != settings.end() && key->is_string() && !key->get<std::string>().empty();
}

}  // namespace velmora::config
