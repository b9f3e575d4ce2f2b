#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "minisign.h"

// The release manifest of the update endpoint and the check of a downloaded package:
//   {"version": "0.1.48", "notes": "…", "pub_date": "…",
//    "platforms": {"linux-x86_64": {"url": "…", "signature": "<the .minisig text in base64>"}}}
// The package is the program's executable itself; its signature's trusted comment carries
// "version:<the release's version>".
namespace nimbrel::updates {

struct Release {
    std::string version;
    std::string url;        // may be relative to the manifest's address
    std::string signature;  // the signature file's text
    std::string notes;
    std::string date;
};

// The largest manifest read.
inline constexpr size_t kManifestLimit = size_t{64} * 1024;

// The release offered to this platform ("linux-x86_64"); the reason when there is none.
minisign::Parsed<Release> parse_manifest(std::string_view json_text, std::string_view platform);

// Dotted numeric versions with an optional leading "v": negative, zero or positive as a is
// older than, equal to or newer than b; nullopt when either is malformed.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// The package verifies against the key setting (base64 key text), and its signed trusted comment
// names the release's version.
MaybeError verify_package(std::string_view public_key_setting, const Release& release,
                          std::string_view package);

}  // namespace nimbrel::updates
