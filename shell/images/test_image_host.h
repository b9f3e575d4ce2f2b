#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "address_rules.h"

namespace velmora::images {

// The desktop suite's image server: one made-up name below ".test" that stands for the local test
// server on one port. Only a program built with its test hooks reads it.
struct TestImageHost {
    std::string name;
    uint16_t port = 0;
};

// The environment variable of the test build: "<name>:<port>", e.g. "media.velmora.test:41081".
inline constexpr const char* kTestImageHostVariable = "VELMORA_TEST_IMAGE_HOST";

// The host the setting names: nothing without the build's test hooks, without a setting, or when
// the name is not a lower-case name below ".test" or the port is none.
std::optional<TestImageHost> test_image_host(bool hooks_built, const char* setting);

// Whether a connection to `host` on `port` at `address` is the one the test host stands for:
// exactly that name and port, and 127.0.0.1 only.
bool is_test_image_server(const std::optional<TestImageHost>& test_host, std::string_view host,
                          int port, const IpAddress& address);

}  // namespace velmora::images
