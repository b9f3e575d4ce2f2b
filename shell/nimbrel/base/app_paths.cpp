/*
 * Works out per-user folders from environment variables read through an EnvLookup, so a caller can
 * supply its own values. Only ensure_private_dir changes the disk; the resolvers just build paths.
 */
#include "app_paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

namespace nimbrel {

namespace {

// Unset, empty and relative values all count as absent, so XDG_DATA_HOME="data" falls through to
// HOME.
std::optional<std::filesystem::path> absolute_from(const EnvLookup& env, const char* name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

}  // namespace

EnvLookup process_env() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
}

std::optional<std::filesystem::path> resolve_app_data_dir(const EnvLookup& env,
                                                          std::string_view identifier) {
    if (auto data_home = absolute_from(env, "XDG_DATA_HOME")) return *data_home / identifier;
    auto home = absolute_from(env, "HOME");
    if (!home) return std::nullopt;
    return *home / ".local" / "share" / identifier;
}

bool ensure_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    // Parents get default permissions. A failure here is not checked, because the mkdir below then
    // fails as well.
    std::filesystem::create_directories(dir.parent_path(), ec);
    // The mode is given at creation, so the folder is never open to others for a moment. EEXIST
    // covers another process creating it first, and the last check tells a folder from a file of
    // that name.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return std::filesystem::is_directory(dir, ec);
}

std::filesystem::path single_instance_base(const EnvLookup& env, std::string_view identifier,
                                           unsigned uid) {
    if (auto runtime = absolute_from(env, "XDG_RUNTIME_DIR")) {
        std::error_code ec;
        // An absolute path that is not an existing folder also leads to the temporary folder,
        // where the uid keeps users apart.
        if (std::filesystem::is_directory(*runtime, ec)) return *runtime / identifier;
    }
    return std::filesystem::temp_directory_path() /
           (std::string(identifier) + "-" + std::to_string(uid));
}

}  // namespace nimbrel
