#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// Reads one environment variable; nothing when it is unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

EnvLookup process_env();

// XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share, joined with the identifier.
std::optional<std::filesystem::path> resolve_app_data_dir(const EnvLookup& env,
                                                          std::string_view identifier);

// Creates the folder and its missing parents; the folder itself is made private to the user
// (it holds the sign-in). True when it exists afterwards.
bool ensure_private_dir(const std::filesystem::path& dir);

// Where one user's single-instance socket and lock live: XDG_RUNTIME_DIR when it is an absolute
// path, else the temporary folder with the user id in the name.
std::filesystem::path single_instance_base(const EnvLookup& env, std::string_view identifier,
                                           unsigned uid);

}  // namespace nimbrel
