#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "window_handle.h"

// minisign public keys and signatures: parsing and verification over libsodium's Ed25519 and
// BLAKE2b. Update packages install only when their signature verifies against the configured key.
namespace nimbrel::minisign {

using KeyId = std::array<uint8_t, 8>;

struct PublicKey {
    KeyId key_id{};
    std::array<uint8_t, 32> key{};
};

struct Signature {
    // "ED": the signature covers the BLAKE2b-512 hash of the file; "Ed" (legacy): the file itself.
    bool prehashed = false;
    KeyId key_id{};
    std::array<uint8_t, 64> signature{};
    std::string trusted_comment;
    // Covers the signature and the trusted comment together.
    std::array<uint8_t, 64> global_signature{};
};

template <typename T>
using Parsed = std::variant<T, std::string>;

// The key file's text: an optional "untrusted comment:" line, then the base64 key line.
Parsed<PublicKey> parse_public_key(std::string_view text);
// The configuration's form: the key file's whole text in base64.
Parsed<PublicKey> parse_public_key_setting(std::string_view base64);
// The signature file's four lines.
Parsed<Signature> parse_signature(std::string_view text);

// Checks the file's bytes and the trusted comment against the key; the reason when they fail.
MaybeError verify(const PublicKey& key, const Signature& signature, std::string_view message);

// The value of a "name:value" field of the trusted comment (fields are separated by blanks).
std::optional<std::string> trusted_field(const Signature& signature, std::string_view name);

// The key id as minisign prints it: 16 upper-case hex digits, most significant byte first.
std::string key_id_text(const KeyId& id);

// Standard base64 with padding, nothing else accepted; nullopt for anything malformed.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace nimbrel::minisign
