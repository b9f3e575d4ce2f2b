/*
 * Parses minisign keys and signatures and checks a file's bytes against them. Parsing only
 * establishes the layout and lengths; nothing in a Signature is proven until verify has returned
 * no error, so trusted_field should be read after that. verify compares the key ids, then checks
 * the file's signature, then the second signature, which ties the trusted comment to the first.
 * Failures come back as a text, or as nullopt from the base64 decoder.
 */
#include "minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace nimbrel::minisign {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kKeyAlgorithm = "Ed";
constexpr std::string_view kPrehashedAlgorithm = "ED";
constexpr size_t kKeyBytes = 2 + 8 + 32;
constexpr size_t kSignatureBytes = 2 + 8 + 64;

// The text's lines without their "\r\n" or "\n"; one final line break is no extra line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Without a line break this was the last line. A text that ends in a break leaves the loop
        // through its condition instead, which is why no empty line is added.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

template <size_t N>
void copy_bytes(std::array<uint8_t, N>& target, std::string_view bytes) {
    // Copies exactly N bytes without looking at the source's length, so callers check the decoded
    // size first.
    std::memcpy(target.data(), bytes.data(), N);
}

bool verify_detached(const std::array<uint8_t, 64>& signature, std::string_view message,
                     const PublicKey& key) {
    return crypto_sign_verify_detached(signature.data(),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.key.data()) == 0;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    // Room for three bytes per four characters, plus three for the division's remainder: 8
    // characters give 9 bytes of room for at most 6 decoded.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first character it can't use and still reports
    // success. The comparison with the text's end is what refuses trailing characters, line breaks
    // included.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

Parsed<PublicKey> parse_public_key(std::string_view text) {
    auto lines = lines_of(text);
    // The comment is dropped only when a second line follows; a comment alone stays and fails as
    // base64.
    if (lines.size() == 2 && lines[0].starts_with(kUntrustedPrefix)) lines.erase(lines.begin());
    if (lines.size() != 1) return std::string("a public key is one comment line and one key line");
    const auto bytes = decode_base64(lines[0]);
    if (!bytes || bytes->size() != kKeyBytes)
        return std::string("the public key is not base64 of 42 bytes");
    if (std::string_view(*bytes).substr(0, 2) != kKeyAlgorithm) {
        return std::string("the public key is not an Ed25519 key");
    }
    PublicKey key;
    // The 42 bytes are the algorithm (0 and 1), the key id (2 to 9) and the key (10 to 41).
    copy_bytes(key.key_id, std::string_view(*bytes).substr(2, 8));
    copy_bytes(key.key, std::string_view(*bytes).substr(10));
    return key;
}

Parsed<PublicKey> parse_public_key_setting(std::string_view base64) {
    const auto text = decode_base64(base64);
    if (!text) return std::string("the public key setting is not base64");
    return parse_public_key(*text);
}

Parsed<Signature> parse_signature(std::string_view text) {
    const auto lines = lines_of(text);
    if (lines.size() != 4) return std::string("a signature has four lines");
    if (!lines[0].starts_with(kUntrustedPrefix)) {
        return std::string("the signature's first line is no untrusted comment");
    }
    const auto bytes = decode_base64(lines[1]);
    if (!bytes || bytes->size() != kSignatureBytes) {
        return std::string("the signature line is not base64 of 74 bytes");
    }
    const auto algorithm = std::string_view(*bytes).substr(0, 2);
    if (algorithm != kKeyAlgorithm && algorithm != kPrehashedAlgorithm) {
        return std::string("the signature's algorithm is unknown");
    }
    if (!lines[2].starts_with(kTrustedPrefix)) {
        return std::string("the signature's third line is no trusted comment");
    }
    const auto global = decode_base64(lines[3]);
    if (!global || global->size() != 64) {
        return std::string("the trusted comment's signature is not base64 of 64 bytes");
    }
    Signature signature;
    // The case of the second letter alone tells the two forms apart, and verify picks what to
    // check from this flag.
    signature.prehashed = algorithm == kPrehashedAlgorithm;
    copy_bytes(signature.key_id, std::string_view(*bytes).substr(2, 8));
    copy_bytes(signature.signature, std::string_view(*bytes).substr(10));
    // The prefix and the line ending are left out, since the second signature covers just the text
    // between them.
    signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    copy_bytes(signature.global_signature, *global);
    return signature;
}

MaybeError verify(const PublicKey& key, const Signature& signature, std::string_view message) {
    // sodium_init may be called repeatedly: it returns 1 when the library is already set up, so
    // only a negative result is a failure.
    if (sodium_init() < 0) return std::string("the signature library could not start");
    // Checked before any cryptography, so that a signature by another key gets a reason naming
    // both ids.
    if (signature.key_id != key.key_id) {
        return "the signature was made by key " + key_id_text(signature.key_id) + ", not by " +
               key_id_text(key.key_id);
    }
    bool valid = false;
    if (signature.prehashed) {
        // The maximum size is 64 bytes, the BLAKE2b-512 length, and the hash takes no key. The
        // signature is then checked over these raw bytes, not over a hex text.
        std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(),
                           reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                           nullptr, 0);
        valid = verify_detached(
            signature.signature,
            std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()), key);
    } else {
        valid = verify_detached(signature.signature, message, key);
    }
    if (!valid) return std::string("the signature does not match the file");
    // The signed message is the 64 raw signature bytes followed directly by the comment, so a
    // comment taken from another signature fails even if the same key made both.
    std::string signed_comment(reinterpret_cast<const char*>(signature.signature.data()),
                               signature.signature.size());
    signed_comment += signature.trusted_comment;
    if (!verify_detached(signature.global_signature, signed_comment, key)) {
        return std::string("the trusted comment's signature does not match");
    }
    return std::nullopt;
}

std::optional<std::string> trusted_field(const Signature& signature, std::string_view name) {
    std::string_view rest = signature.trusted_comment;
    while (!rest.empty()) {
        const auto start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const auto field = rest.substr(0, rest.find_first_of(" \t"));
        rest.remove_prefix(field.size());
        // For the name "file", "file:a.bin" gives "a.bin" and "file:" gives an empty value, while
        // "files:a" is passed over because its fifth character is no colon. The first match wins,
        // and a value ends at the next blank.
        if (field.size() > name.size() && field.starts_with(name) && field[name.size()] == ':') {
            return std::string(field.substr(name.size() + 1));
        }
    }
    return std::nullopt;
}

std::string key_id_text(const KeyId& id) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Walks from the last byte to the first, because the id is stored least significant byte
    // first: 01 followed by seven zero bytes prints as 0000000000000001.
    for (size_t i = id.size(); i-- > 0;) {
        text += kDigits[id[i] >> 4];
        text += kDigits[id[i] & 0x0f];
    }
    return text;
}

}  // namespace nimbrel::minisign
