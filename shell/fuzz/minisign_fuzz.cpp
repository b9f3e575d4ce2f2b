// Arbitrary texts through the update check: the first byte picks what the rest is taken as (a
// signature over the fixture's message, a signature and a message split at the first NUL, a
// public key, or a release manifest). Nothing may crash, and only the fixture's own signature
// may verify: a forged message or trusted comment never passes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nimbrel/base/minisign.h"
#include "nimbrel/base/update_release.h"
#include "tests/minisign_fixture.h"

namespace {

namespace minisign = nimbrel::minisign;
using namespace velmora::testing;

// Aborting turns a broken invariant into a crash, which is what makes libFuzzer report the input
// and keep it.
void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// The key is parsed once, on the first call, and reused for later inputs. std::get throws if the
// fixture's key text does not parse.
const minisign::PublicKey& fixture_key() {
    static const auto key = std::get<minisign::PublicKey>(minisign::parse_public_key(kPublicKey));
    return key;
}

void check_signature(std::string_view signature_text, std::string_view message) {
    const auto parsed = minisign::parse_signature(signature_text);
    const auto* signature = std::get_if<minisign::Signature>(&parsed);
    // Text that is no signature is an ordinary outcome for random input, so it ends the check
    // without a complaint.
    if (signature == nullptr) return;
    (void)minisign::trusted_field(*signature, "version");
    // The result converts to true when verification fails. Getting past this line means the
    // signature was accepted, so the requirements below must hold.
    if (minisign::verify(fixture_key(), *signature, message)) return;
    const auto expected =
        std::get<minisign::Signature>(minisign::parse_signature(kPrehashedSignature));
    const auto legacy = std::get<minisign::Signature>(minisign::parse_signature(kLegacySignature));
    require(message == kSignedMessage, "a signature verified another message");
    require(signature->trusted_comment == expected.trusted_comment,
            "a signature verified another trusted comment");
    // Two signatures may pass, the prehashed and the legacy one; accepted bytes must equal one of
    // them.
    require(signature->signature == expected.signature || signature->signature == legacy.signature,
            "another signature verified");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The selector byte is cut off, so an input of one byte leaves an empty text.
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            check_signature(rest, kSignedMessage);
            break;
        case 1: {
            const auto split = rest.find('\0');
            // Only the first NUL separates: "ab\0c\0d" gives the signature "ab" and the message
            // "c\0d". With no NUL the whole rest is the signature and the message is empty.
            check_signature(rest.substr(0, split),
                            split == std::string_view::npos ? "" : rest.substr(split + 1));
            break;
        }
        case 2: {
            const auto key = minisign::parse_public_key(rest);
            if (const auto* parsed = std::get_if<minisign::PublicKey>(&key)) {
                // An id that starts with zeros has to keep them to reach this length.
                require(minisign::key_id_text(parsed->key_id).size() == 16,
                        "a key id of 16 digits");
            }
            (void)minisign::parse_public_key_setting(rest);
            break;
        }
        default: {
            const auto release = nimbrel::updates::parse_manifest(rest, "linux-x86_64");
            if (const auto* parsed = std::get_if<nimbrel::updates::Release>(&release)) {
                require(!parsed->url.empty() && !parsed->signature.empty(),
                        "a release has an address and a signature");
                // Comparing a version with itself catches a parsed version that the comparison
                // cannot handle consistently.
                require(nimbrel::updates::compare_versions(parsed->version, parsed->version) == 0,
                        "a release's version equals itself");
            }
            break;
        }
    }
    return 0;
}
