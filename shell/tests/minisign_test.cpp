// The update signature check: minisign keys and signatures made by the minisign tool verify,
// and every tampered part of them fails.
#include "nimbrel/base/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>
#include <string>

#include "minisign_fixture.h"
#include "nimbrel/base/update_release.h"

namespace {

namespace minisign = nimbrel::minisign;
namespace updates = nimbrel::updates;
using namespace velmora::testing;

// Encodes with the standard alphabet and padding. The length macro counts a terminating zero, so
// 74 bytes need 101 characters of room and leave 100 after the resize.
std::string encode_base64(const std::string& bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

// Returns the line at a zero-based index without its newline. The index must exist: a failed find
// plus one wraps to 0, and the search would start again at the first line.
std::string line(const std::string& text, size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

// Rebuilds a signature text of exactly four lines, each ended by a newline, so the replacement is
// passed without one. Not meant for key texts, which have two lines.
std::string with_line(const std::string& text, size_t index, const std::string& replacement) {
    std::string result;
    for (size_t i = 0; i < 4; ++i) result += (i == index ? replacement : line(text, i)) + "\n";
    return result;
}

// The signature with one byte of its decoded line changed.
std::string with_byte_flipped(const std::string& signature, size_t line_index, size_t byte) {
    auto bytes = *minisign::decode_base64(line(signature, line_index));
    bytes[byte] = static_cast<char>(bytes[byte] ^ 0x01);
    return with_line(signature, line_index, encode_base64(bytes));
}

// The signature's key id replaced by that of the key.
std::string with_key_id_of(const std::string& signature, const std::string& key) {
    auto bytes = *minisign::decode_base64(line(signature, 1));
    const auto key_bytes = *minisign::decode_base64(line(key, 1));
    // Both decoded lines start with two algorithm bytes and then the eight bytes of the key id, so
    // the same range fits both. What follows differs: a 64-byte signature makes 74 bytes, a
    // 32-byte key makes 42.
    bytes.replace(2, 8, key_bytes.substr(2, 8));
    return with_line(signature, 1, encode_base64(bytes));
}

// The reason the check gives, or "" when everything verifies.
std::string check(const std::string& key_text, const std::string& signature_text,
                  const std::string& message) {
    // The key is parsed before the signature and verification comes last, so the first failing
    // stage gives the reason. The prefixes tell a parse error of one text from that of the other.
    auto key = minisign::parse_public_key(key_text);
    if (auto* error = std::get_if<std::string>(&key)) return "key: " + *error;
    auto signature = minisign::parse_signature(signature_text);
    if (auto* error = std::get_if<std::string>(&signature)) return "signature: " + *error;
    return minisign::verify(std::get<minisign::PublicKey>(key),
                            std::get<minisign::Signature>(signature), message)
        .value_or("");
}

TEST(Minisign, SignaturesOfTheToolVerifyInBothForms) {
    for (const std::string signature : {kPrehashedSignature, kLegacySignature}) {
        EXPECT_EQ(check(kPublicKey, signature, kSignedMessage), "") << signature;
        const auto parsed = std::get<minisign::Signature>(minisign::parse_signature(signature));
        EXPECT_EQ(minisign::trusted_field(parsed, "version"), "0.1.48");
        EXPECT_EQ(minisign::trusted_field(parsed, "file"), "velmora-desk");
        // A field is found by its whole name; the beginning of one is not enough.
        EXPECT_EQ(minisign::trusted_field(parsed, "versio"), std::nullopt);
    }
    const auto key = std::get<minisign::PublicKey>(minisign::parse_public_key(kPublicKey));
    EXPECT_EQ(minisign::key_id_text(key.key_id), "DF7C9396A70DB5B6");  // as the key file names it
    // The configuration's base64 form and the bare key line name the same key.
    const auto setting = minisign::parse_public_key_setting(encode_base64(kPublicKey));
    // Here the whole two-line key file is wrapped in base64 once more, and unwrapping it must lead
    // to the same key bytes.
    EXPECT_EQ(std::get<minisign::PublicKey>(setting).key, key.key);
    EXPECT_EQ(check(line(kPublicKey, 1), kPrehashedSignature, kSignedMessage), "");
}

TEST(Minisign, EveryTamperedPartFails) {
    const std::string prehashed = kPrehashedSignature;
    const std::string legacy = kLegacySignature;
    // Differs from the signed comment only in the version, 0.1.49 for 0.1.48, so it is well formed
    // and only its signature can give it away.
    const std::string comment = "trusted comment: version:0.1.49 file:velmora-desk";
    struct Case {
        const char* what;
        std::string key, signature, message, reason;
    };
    // The reasons also fix the order of the checks: key id, file, trusted comment. A flip in byte
    // 40 breaks the file's signature and also the comment's, which covers it, yet the file is
    // reported. The legacy line put into the prehashed text does match the file, so only the
    // comment's signature fails. A foreign signature under our id passes the id check and then
    // fails on the file.
    const Case cases[] = {
        {"a changed byte", kPublicKey, prehashed, "velmora-desk 0.1.49 package\n",
         "does not match the file"},
        {"a changed byte, legacy", kPublicKey, legacy, "velmora-desk 0.1.49 package\n",
         "does not match the file"},
        {"an added byte", kPublicKey, prehashed, std::string(kSignedMessage) + " ",
         "does not match the file"},
        {"no bytes", kPublicKey, prehashed, "", "does not match the file"},
        {"the trusted comment", kPublicKey, with_line(prehashed, 2, comment), kSignedMessage,
         "trusted comment's signature"},
        {"the trusted comment, legacy", kPublicKey, with_line(legacy, 2, comment), kSignedMessage,
         "trusted comment's signature"},
        {"the key id", kPublicKey, with_byte_flipped(prehashed, 1, 2), kSignedMessage,
         "made by key"},
        {"the signature", kPublicKey, with_byte_flipped(prehashed, 1, 40), kSignedMessage,
         "does not match the file"},
        {"the algorithm", kPublicKey, with_line(prehashed, 1, line(legacy, 1)), kSignedMessage,
         "trusted comment's signature"},
        {"the comment's signature", kPublicKey, with_byte_flipped(prehashed, 3, 0), kSignedMessage,
         "trusted comment's signature"},
        {"another key", kOtherPublicKey, prehashed, kSignedMessage,
         "made by key DF7C9396A70DB5B6, not by B5AE718365D2DF8E"},
        {"another key's signature", kPublicKey, kOtherKeySignature, kSignedMessage, "made by key"},
        {"another key under our id", kPublicKey, with_key_id_of(kOtherKeySignature, kPublicKey),
         kSignedMessage, "does not match the file"},
    };
    for (const auto& c : cases) {
        // The reason is searched for as a part of the answer. A tampered case that verified would
        // give an empty answer, which contains none of the reasons, and so would fail here.
        EXPECT_NE(check(c.key, c.signature, c.message).find(c.reason), std::string::npos)
            << c.what << ": " << check(c.key, c.signature, c.message);
    }
}

TEST(Minisign, MalformedTextsAreRefusedWithTheirReason) {
    const std::string signature = kPrehashedSignature;
    const std::string key = kPublicKey;
    // Only the second of the two algorithm bytes changes. The line keeps its 74 bytes and passes
    // the length check, so the algorithm itself is what gets refused.
    auto unknown_algorithm = *minisign::decode_base64(line(signature, 1));
    unknown_algorithm[1] = 'X';
    struct Case {
        std::string key, signature, reason;
    };
    // Each case breaks one text and leaves the other valid. Cutting four characters off the
    // signature line removes three bytes, leaving 71 of 74; twenty characters of the key line are
    // 15 bytes of 42. A comment line alone is taken for a bare key line and so fails as base64.
    const Case cases[] = {
        {key, line(signature, 0) + "\n" + line(signature, 1) + "\n", "four lines"},
        {key, signature + "extra\n", "four lines"},
        {key, with_line(signature, 0, "comment: x"), "no untrusted comment"},
        {key, with_line(signature, 1, line(signature, 1) + "A"), "base64 of 74 bytes"},
        {key, with_line(signature, 1, line(signature, 1).substr(4)), "base64 of 74 bytes"},
        {key, with_line(signature, 1, encode_base64(unknown_algorithm)), "algorithm is unknown"},
        {key, with_line(signature, 2, "trusted:version:0.1.48"), "no trusted comment"},
        {key, with_line(signature, 3, "AAAA"), "base64 of 64 bytes"},
        {line(key, 0) + "\n", signature, "the public key is not base64"},
        {"x\n" + key, signature, "one comment line and one key line"},
        {line(key, 1).substr(0, 20), signature, "not base64 of 42 bytes"},
        {line(signature, 1), signature, "not base64 of 42 bytes"},
    };
    for (const auto& c : cases) {
        const auto reason = check(c.key, c.signature, kSignedMessage);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.reason << " / " << reason;
    }
    // The asterisk is outside the base64 alphabet. The setting reports its error as a string, like
    // the other parsers.
    EXPECT_TRUE(std::holds_alternative<std::string>(minisign::parse_public_key_setting("RWS*")));
    EXPECT_EQ(minisign::decode_base64("QQ"), std::nullopt);  // padding is required
    EXPECT_EQ(minisign::decode_base64("QQ== "), std::nullopt);
    EXPECT_EQ(minisign::decode_base64("QQ=="), "A");
}

// The values are pasted in without JSON escaping, so they must hold no quotes, backslashes or
// newlines. A signature therefore goes in as base64 of the whole four-line text.
std::string manifest(const std::string& version, const std::string& signature) {
    return R"({"version":")" + version + R"(","notes":"n","pub_date":"d","platforms":)" +
           R"({"linux-x86_64":{"url":"velmora-desk","signature":")" + signature + R"("}}})";
}

TEST(UpdateRelease, AManifestReleaseInstallsOnlyWithItsSignedVersion) {
    const auto setting = encode_base64(kPublicKey);
    const auto signature = encode_base64(kPrehashedSignature);
    struct Case {
        std::string manifest, setting, package, reason;
    };
    // A leading v in the manifest's version is ignored when it is compared with the signed one.
    // The 0.1.49 case has a good signature over the right package and is still refused, since the
    // signed comment names 0.1.48.
    const Case cases[] = {
        {manifest("0.1.48", signature), setting, kSignedMessage, ""},
        {manifest("v0.1.48", signature), setting, kSignedMessage, ""},
        {manifest("0.1.49", signature), setting, kSignedMessage,
         "signed version 0.1.48 is not the manifest's 0.1.49"},
        {manifest("0.1.48", signature), setting, "x", "does not match the file"},
        {manifest("0.1.48", signature), encode_base64(kOtherPublicKey), kSignedMessage,
         "made by key"},
        {manifest("0.1.48", signature), "", kSignedMessage, "update key:"},
        {manifest("0.1.48", encode_base64("untrusted comment: x\n")), setting, kSignedMessage,
         "four lines"},
    };
    for (const auto& c : cases) {
        // Parsing succeeds in all cases, even for a signature text of one line or an empty key
        // setting. Refusing those is left to verify_package.
        auto release = updates::parse_manifest(c.manifest, "linux-x86_64");
        ASSERT_TRUE(std::holds_alternative<updates::Release>(release)) << c.manifest;
        const auto reason =
            updates::verify_package(c.setting, std::get<updates::Release>(release), c.package)
                .value_or("");
        // Needs its own branch: an empty reason is found in any text, so the search below would
        // pass whatever the answer was.
        if (c.reason.empty()) {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

TEST(UpdateRelease, ManifestsWithoutAUsableReleaseAreRefused) {
    const auto signature = encode_base64(kPrehashedSignature);
    // Index 12 is the first character of the version, after {"version":" with its 12 characters,
    // so 0.1 becomes x.1. The oversized text is all spaces and no JSON either; getting "too large"
    // shows that the size is checked before parsing.
    const std::pair<std::string, std::string> cases[] = {
        {"[]", "no JSON object"},
        {"{", "no JSON object"},
        {manifest("0.1", signature).replace(12, 1, "x"), "version is malformed"},
        {manifest("", signature), "version is malformed"},
        {R"({"version":"0.1.48"})", "lists no platforms"},
        {R"({"version":"0.1.48","platforms":{"windows-x86_64":{}}})", "nothing for linux-x86_64"},
        {R"({"version":"0.1.48","platforms":{"linux-x86_64":{"signature":"QQ=="}}})", "no address"},
        {manifest("0.1.48", "not base64"), "signature is not base64"},
        {std::string(updates::kManifestLimit + 1, ' '), "too large"},
    };
    for (const auto& [text, reason] : cases) {
        const auto release = updates::parse_manifest(text, "linux-x86_64");
        ASSERT_TRUE(std::holds_alternative<std::string>(release)) << text;
        EXPECT_NE(std::get<std::string>(release).find(reason), std::string::npos)
            << std::get<std::string>(release);
    }
    const auto release = std::get<updates::Release>(
        updates::parse_manifest(manifest("0.1.48", signature), "linux-x86_64"));
    EXPECT_EQ(release.url, "velmora-desk");
    // The release carries the signature already decoded from the manifest's base64, ready to be
    // parsed as minisign text.
    EXPECT_EQ(release.signature, kPrehashedSignature);
    EXPECT_EQ(release.notes, "n");
}

TEST(UpdateRelease, VersionsCompareByTheirNumbers) {
    struct Case {
        const char* a;
        const char* b;
        // 1, -1 or 0 for a against b, and nothing when either text is no version.
        std::optional<int> order;
    };
    // Parts compare as numbers, so 0.1.10 is above 0.1.9 although it sorts lower as text, and a
    // missing part counts as 0. An empty part, a letter or a sign gives no order at all, so a
    // malformed version never passes for an older or newer one.
    const Case cases[] = {
        {"0.1.48", "0.1.47", 1},
        {"0.1.47", "0.1.48", -1},
        {"v0.1.47", "0.1.47", 0},
        {"0.1.10", "0.1.9", 1},
        {"0.2", "0.1.99", 1},
        {"1.0", "1.0.0", 0},
        {"0.1.x", "0.1.1", std::nullopt},
        {"", "0.1", std::nullopt},
        {"0..1", "0.1", std::nullopt},
        {"0.1.", "0.1", std::nullopt},
        {"-1.0", "1.0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(updates::compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
    }
}

}  // namespace
