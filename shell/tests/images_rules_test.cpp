// The download guard's address and redirect rules, the limits, the signature check and the save
// path rules: plain tables, nothing connects anywhere.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "images/address_rules.h"
#include "images/image_data.h"
#include "images/save_file.h"
#include "images/test_image_host.h"

namespace velmora::images {
namespace {

// Scheme and host are held apart, as the rule takes them; is_public is the expected verdict.
struct HostCase {
    const char* scheme;
    const char* host;
    bool is_public;
};

TEST(ImageAddressRules, JudgeSchemeAndHost) {
    const HostCase cases[] = {
        {"https", "images.example.com", true},
        {"HTTP", "images.example.com", true},
        {"data", "", false},
        {"blob", "nimbrel.localhost", false},
        {"file", "images.example.com", false},
        {"ftp", "images.example.com", false},
        {"http", "", false},
        {"http", "localhost", false},
        {"http", "LocalHost", false},
        {"http", "localhost.", false},
        {"http", "cdn.localhost", false},
        {"http", "a.b.LOCALHOST.", false},
        {"http", "localhost.example.com", true},
        {"http", "127.0.0.1", false},
        {"http", "127.1", false},
        {"http", "2130706433", false},
        {"http", "0x7f000001", false},
        {"http", "0177.0.0.1", false},
        {"http", "127.0.0.1.", false},
        {"http", "10.1.2.3", false},
        {"http", "172.15.0.1", true},
        {"http", "172.16.0.1", false},
        {"http", "172.31.255.255", false},
        {"http", "172.32.0.1", true},
        {"http", "192.168.1.1", false},
        {"http", "192.169.0.1", true},
        {"http", "169.254.1.1", false},
        {"http", "0.0.0.0", false},
        {"http", "0.0.0.1", true},
        {"http", "255.255.255.255", false},
        {"http", "8.8.8.8", true},
        {"http", "1.2.3.999", false},
        {"http", "[::1]", false},
        {"http", "::1", false},
        {"http", "[::]", false},
        {"http", "[fd12::1]", false},
        {"http", "[fc00::1]", false},
        {"http", "[fe80::1]", false},
        {"http", "[febf::1]", false},
        {"http", "[fec0::1]", true},
        {"http", "[2001:db8::1]", true},
        {"http", "[::ffff:127.0.0.1]", false},
        {"http", "[::ffff:7f00:1]", false},
        {"http", "[::ffff:10.0.0.5]", false},
        {"http", "[::ffff:8.8.8.8]", true},
        {"http", "[::127.0.0.1]", false},
        {"http", "[::192.168.0.1]", false},
        {"http", "[::8.8.8.8]", true},
        {"http", "[not-an-address]", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_public_http_url({c.scheme, c.host}), c.is_public)
            << c.scheme << "://" << c.host;
    }
}

TEST(ImageAddressRules, JudgeResolvedAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", false},     {"10.0.0.5", false}, {"192.168.3.4", false},
        {"8.8.4.4", true},        {"::1", false},      {"::ffff:127.0.0.1", false},
        {"::ffff:1.1.1.1", true}, {"fd00::5", false},  {"2606:4700::1111", true},
    };
    for (const auto& [text, expected] : cases) {
        IpAddress address;
        std::array<uint8_t, 16> buffer{};
        // inet_pton returns 1 only for text of the given family, so IPv4 is tried first and the
        // rest must be IPv6. The number of bytes, 4 or 16, then tells the families apart.
        if (inet_pton(AF_INET, text, buffer.data()) == 1) {
            address.bytes.assign(buffer.begin(), buffer.begin() + 4);
        } else {
            ASSERT_EQ(inet_pton(AF_INET6, text, buffer.data()), 1) << text;
            address.bytes.assign(buffer.begin(), buffer.end());
        }
        EXPECT_EQ(is_public_address(address), expected) << text;
    }
    // An address with no bytes is refused, not let through as unknown.
    EXPECT_FALSE(is_public_address({}));
}

TEST(ImageAddressRules, ReadIpv4Notations) {
    // A part may be hexadecimal with 0x or octal with a leading 0, and the last part fills all the
    // bytes that remain. In 1.2.772 the 772 is 3 × 256 + 4, giving 3 and 4; 16909060 is
    // 0x01020304. 4294967296 is 2 to the 32nd, one more than four bytes can hold. One dot at the
    // end is allowed, but an empty part inside is not.
    const std::pair<const char*, std::optional<std::array<uint8_t, 4>>> cases[] = {
        {"1.2.3.4", std::array<uint8_t, 4>{1, 2, 3, 4}},
        {"0x01.2.0x3.04", std::array<uint8_t, 4>{1, 2, 3, 4}},
        {"1.2.772", std::array<uint8_t, 4>{1, 2, 3, 4}},
        {"16909060", std::array<uint8_t, 4>{1, 2, 3, 4}},
        {"1.2.3.4.", std::array<uint8_t, 4>{1, 2, 3, 4}},
        {"4294967296", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..3.4", std::nullopt},
        {"example.com", std::nullopt},
        {"1.2.3.com", std::nullopt},
    };
    for (const auto& [host, expected] : cases) EXPECT_EQ(parse_ipv4_host(host), expected) << host;
}

TEST(ImageRedirectPolicy, FollowsAtMostFourRedirectsToPublicHosts) {
    const UrlParts good{"https", "cdn.example.com"};
    // The earlier addresses are all the same good one, so only their number can change the
    // verdict.
    const auto previous = [&](std::size_t count) { return std::vector<UrlParts>(count, good); };
    // The count includes the address first asked for: 4 earlier ones mean this is the fourth
    // redirect, which is still followed, and 5 mean the fifth, which is not. A bad target stops at
    // the first redirect.
    const std::tuple<UrlParts, std::size_t, RedirectAction> cases[] = {
        {good, 1, RedirectAction::follow},
        {good, 4, RedirectAction::follow},
        {good, 5, RedirectAction::stop},
        {{"http", "10.0.0.5"}, 1, RedirectAction::stop},
        {{"ftp", "cdn.example.com"}, 1, RedirectAction::stop},
        {{"http", "images.localhost"}, 2, RedirectAction::stop},
    };
    for (const auto& [next, count, expected] : cases) {
        EXPECT_EQ(image_redirect_policy({next, previous(count)}), expected)
            << next.scheme << "://" << next.host << " after " << count;
    }
}

TEST(ImageLimits, SizeAndDecodeLimits) {
    // The limit itself is allowed; one byte more is not.
    EXPECT_EQ(size_limit_error(20'971'520), std::nullopt);
    EXPECT_EQ(size_limit_error(20'971'521), std::optional<std::string>(kTooLarge));
    // Each side may reach 16384, and the total has its own limit: 8192 × 8192 × 4 = 268435456 is
    // accepted, while one more row, 32768 more, is refused. Two sides of 16384 are each allowed
    // but far too much together.
    const std::tuple<uint64_t, uint64_t, bool> sides[] = {
        {16'384, 1, true},    {16'385, 1, false},    {1, 16'385, false},
        {8'192, 8'192, true}, {8'192, 8'193, false}, {16'384, 16'384, false},
    };
    for (const auto& [width, height, accepted] : sides) {
        const auto error = decode_limit_error(width, height, 4);
        EXPECT_EQ(!error.has_value(), accepted) << width << "x" << height;
        if (error) {
            EXPECT_EQ(error->rfind(kUnknownFormatPrefix, 0), 0u);
        }
    }
}

TEST(ImageSignature, RecognisesTheFiveFormatsByTheirFirstBytes) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside the literals; a plain C string would end at the
    // first one. The two RIFF rows differ only from byte 8 on, so RIFF alone must not count as
    // WebP. A PNG signature cut short is unknown too.
    const std::pair<std::string, ImageFormat> cases[] = {
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, ImageFormat::png},
        {"\x89PNG"s, ImageFormat::unknown},
        {"\xff\xd8\xff\xe0"s, ImageFormat::jpeg},
        {"GIF87a\1\0"s, ImageFormat::gif},
        {"GIF89a\1\0"s, ImageFormat::gif},
        {"GIF88a\1\0"s, ImageFormat::unknown},
        {"RIFF\0\0\0\0WEBPVP8 "s, ImageFormat::webp},
        {"RIFF\0\0\0\0WAVEfmt "s, ImageFormat::unknown},
        {"BM\x3a\0\0\0\0\0\0\0\x36\0\0\0"s, ImageFormat::bmp},
        {"II*\0\x08\0\0\0"s, ImageFormat::unknown},
        {"<!doctype html>"s, ImageFormat::unknown},
        {""s, ImageFormat::unknown},
    };
    for (const auto& [data, expected] : cases) {
        const std::vector<uint8_t> bytes(data.begin(), data.end());
        EXPECT_EQ(sniff_image_format(bytes), expected) << data;
    }
}

TEST(ImageSavePath, KeepsOnlyPathsEndingInAName) {
    // Spaces are trimmed at both ends, the ideographic U+3000 included. Dot and dot-dot name
    // folders, so they are refused like a path with a slash at the end. On Linux the filesystem
    // library takes "C:" for an ordinary file name, so the rule has to refuse it by itself.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/home/agent/a.png", "/home/agent/a.png"},
        {"  /home/agent/a.png\u3000", "/home/agent/a.png"},
        {"a.png", "a.png"},
        {"", std::nullopt},
        {" \u3000 ", std::nullopt},
        {"/", std::nullopt},
        {"/home/agent/", std::nullopt},
        {"/home/agent/..", std::nullopt},
        {"/home/agent/.", std::nullopt},
        {"C:", std::nullopt},
        {"C:\\", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto target = save_target(text);
        // Turned into optional text, so a refusal and a path go through the same comparison.
        EXPECT_EQ(target ? std::optional(target->string()) : std::nullopt, expected) << text;
    }
}

TEST(ImageSavePath, TheGrantHoldsTheLastChosenPathOnce) {
    SaveDialogGrant grant;
    EXPECT_FALSE(grant.take("/home/agent/a.png"));
    grant.record("/home/agent/old.png");
    // The second record replaces the first, so the old path can no longer be taken.
    grant.record("/home/agent/a.png");
    // A path that doesn't match is refused without using up the grant: the next take still
    // succeeds. That one is spelled with "/./", so paths are compared in normal form.
    EXPECT_FALSE(grant.take("/home/agent/old.png"));
    EXPECT_TRUE(grant.take("/home/agent/./a.png"));
    EXPECT_FALSE(grant.take("/home/agent/a.png"));
}

TEST(TestImageHost, OnlyATestBuildReadsOneNameBelowTestWithItsPort) {
    struct Case {
        bool hooks_built;
        const char* setting;
        std::optional<std::pair<std::string, uint16_t>> expected;
    };
    // The first two rows differ only in the build flag, which alone turns a good setting into
    // nothing. Ports run from 1 to 65535 in digits only, so "80x" and "+80" fail. The name has to
    // be lower case, end in .test and have no empty part, so ".test", "a..test" and a dot at the
    // end are refused.
    const Case cases[] = {
        {false, "media.velmora.test:41081", std::nullopt},
        {true, "media.velmora.test:41081", std::pair{"media.velmora.test", 41081}},
        {true, nullptr, std::nullopt},
        {true, "", std::nullopt},
        {true, "media.velmora.test", std::nullopt},
        {true, "media.velmora.test:", std::nullopt},
        {true, "media.velmora.test:0", std::nullopt},
        {true, "media.velmora.test:65536", std::nullopt},
        {true, "media.velmora.test:80x", std::nullopt},
        {true, "media.velmora.test:+80", std::nullopt},
        {true, "cdn.example.com:443", std::nullopt},
        {true, "localhost:80", std::nullopt},
        {true, "127.0.0.1:80", std::nullopt},
        {true, ".test:80", std::nullopt},
        {true, "a..test:80", std::nullopt},
        {true, "Media.velmora.test:80", std::nullopt},
        {true, "media.velmora.test.:80", std::nullopt},
        {true, "media.velmora.test.example.com:80", std::nullopt},
    };
    for (const auto& [hooks_built, setting, expected] : cases) {
        const auto host = test_image_host(hooks_built, setting);
        // The setting may be null, which must not be streamed as text, so the message names it
        // otherwise.
        EXPECT_EQ(host ? std::optional(std::pair{host->name, host->port}) : std::nullopt, expected)
            << hooks_built << " " << (setting ? setting : "(none)");
    }
}

TEST(TestImageHost, StandsForLoopbackOnlyUnderItsNameAndPort) {
    const std::optional<TestImageHost> host = TestImageHost{"media.velmora.test", 41081};
    const IpAddress loopback{{127, 0, 0, 1}};
    struct Case {
        std::optional<TestImageHost> test_host;
        const char* host;
        int port;
        IpAddress address;
        bool expected;
    };
    const Case cases[] = {
        {host, "media.velmora.test", 41081, loopback, true},
        {std::nullopt, "media.velmora.test", 41081, loopback, false},
        {host, "media.velmora.test", 41082, loopback, false},
        {host, "media.velmora.test", -1, loopback, false},
        {host, "other.velmora.test", 41081, loopback, false},
        {host, "localhost", 41081, loopback, false},
        {host, "127.0.0.1", 41081, loopback, false},
        {host, "media.velmora.test", 41081, IpAddress{{127, 0, 0, 2}}, false},
        {host, "media.velmora.test", 41081, IpAddress{{10, 0, 0, 1}}, false},
        {host, "media.velmora.test", 41081,
         IpAddress{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}, false},
    };
    for (const auto& [test_host, name, port, address, expected] : cases) {
        EXPECT_EQ(is_test_image_server(test_host, name, port, address), expected)
            << name << ":" << port;
    }
}

}  // namespace
}  // namespace velmora::images
