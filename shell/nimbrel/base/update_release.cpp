/*
 * Reads an update manifest into a Release, orders dotted versions, and checks a downloaded package
 * against that Release. parse_manifest supplies the signature text and version that verify_package
 * needs later, once the package is there. No state is kept between calls, and failures come back
 * as text or nullopt.
 */
#include "update_release.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

namespace nimbrel::updates {

namespace {

// A missing member and one of another type both read as empty; the caller decides whether that is
// fatal. It is for version, url and signature, but not for notes and pub_date.
std::string text_member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "v0.1.48" gives {0, 1, 48}. An empty text, a sign, a suffix as in "1.2-rc" or a part too large
// for 64 bits gives nullopt.
std::optional<std::vector<uint64_t>> version_parts(std::string_view version) {
    if (version.starts_with('v') || version.starts_with('V')) version.remove_prefix(1);
    std::vector<uint64_t> parts;
    while (true) {
        uint64_t part = 0;
        const auto* end = version.data() + version.size();
        const auto [next, error] = std::from_chars(version.data(), end, part);
        if (error != std::errc() || next == version.data()) return std::nullopt;
        parts.push_back(part);
        // This test must come before *next is read, since end is past the last character.
        if (next == end) return parts;
        if (*next != '.') return std::nullopt;
        // Drops the digits and their dot. After "1." nothing is left, so the next round finds no
        // digits and fails.
        version.remove_prefix(static_cast<size_t>(next - version.data()) + 1);
    }
}

}  // namespace

minisign::Parsed<Release> parse_manifest(std::string_view json_text, std::string_view platform) {
    if (json_text.size() > kManifestLimit) return std::string("the manifest is too large");
    // With exceptions off, a syntax error yields a discarded value, which the object test below
    // also catches.
    const auto manifest = nlohmann::json::parse(json_text, nullptr, false);
    if (!manifest.is_object()) return std::string("the manifest is no JSON object");
    Release release;
    release.version = text_member(manifest, "version");
    // Checked here so that a release without a comparable version is turned down before its
    // package is looked at.
    if (!version_parts(release.version)) return std::string("the manifest's version is malformed");
    release.notes = text_member(manifest, "notes");
    release.date = text_member(manifest, "pub_date");
    const auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object()) {
        return std::string("the manifest lists no platforms");
    }
    const auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end() || !entry->is_object()) {
        return "the manifest offers nothing for " + std::string(platform);
    }
    release.url = text_member(*entry, "url");
    if (release.url.empty()) return std::string("the manifest's package has no address");
    const auto signature = minisign::decode_base64(text_member(*entry, "signature"));
    if (!signature || signature->empty()) {
        return std::string("the manifest's package signature is not base64");
    }
    release.signature = *signature;
    return release;
}

// Parts compare as numbers, so 0.1.9 is older than 0.1.10: the third parts differ, 9 < 10, giving
// -1. The shorter version is padded with zeros, which makes 1.2 equal to 1.2.0.
std::optional<int> compare_versions(std::string_view a, std::string_view b) {
    const auto left = version_parts(a);
    const auto right = version_parts(b);
    if (!left || !right) return std::nullopt;
    const size_t count = std::max(left->size(), right->size());
    for (size_t i = 0; i < count; ++i) {
        const uint64_t x = i < left->size() ? (*left)[i] : 0;
        const uint64_t y = i < right->size() ? (*right)[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

MaybeError verify_package(std::string_view public_key_setting, const Release& release,
                          std::string_view package) {
    auto key = minisign::parse_public_key_setting(public_key_setting);
    if (const auto* error = std::get_if<std::string>(&key)) return "update key: " + *error;
    auto signature = minisign::parse_signature(release.signature);
    if (const auto* error = std::get_if<std::string>(&signature)) {
        return "update signature: " + *error;
    }
    const auto& checked = std::get<minisign::Signature>(signature);
    if (auto error = minisign::verify(std::get<minisign::PublicKey>(key), checked, package)) {
        return "update signature: " + *error;
    }
    // The signature alone shows that the key's owner signed these bytes, not for which release. A
    // package signed as 0.1.47 under a manifest naming 0.1.48 stops here. A malformed signed
    // version compares as nullopt, which also differs from 0.
    const auto signed_version = minisign::trusted_field(checked, "version");
    if (!signed_version || compare_versions(*signed_version, release.version) != 0) {
        return "update signature: the signed version " + signed_version.value_or("(none)") +
               " is not the manifest's " + release.version;
    }
    return std::nullopt;
}

}  // namespace nimbrel::updates
