#include <gtest/gtest.h>

#include "nimbrel/qt/tray_facility.h"
#include "tray/status_report.h"
#include "tray/tray_base_image.h"

namespace {

uint8_t alpha_at(const nimbrel::Icon& icon, uint32_t x, uint32_t y) {
    return icon.rgba[(size_t{y} * icon.width + x) * 4 + 3];
}

// The stored logo as the program decodes it: 32 x 32 straight RGBA, its top row and two bottom
// rows transparent, the mark itself opaque.
TEST(TrayBaseImage, DecodesToTheLogoInsideATransparentMargin) {
    const nimbrel::QtTrayFacility tray;
    const auto decoded = tray.decode_png(velmora::tray::tray_base_image());
    ASSERT_TRUE(std::holds_alternative<nimbrel::Icon>(decoded));
    const auto& icon = std::get<nimbrel::Icon>(decoded);
    ASSERT_EQ(icon.width, 32u);
    ASSERT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 32u * 32u * 4u);
    for (uint32_t x = 0; x < 32; ++x) {
        EXPECT_EQ(alpha_at(icon, x, 0), 0) << x;
        EXPECT_EQ(alpha_at(icon, x, 30), 0) << x;
        EXPECT_EQ(alpha_at(icon, x, 31), 0) << x;
    }
    EXPECT_EQ(alpha_at(icon, 16, 16), 255);
}

TEST(TrayBaseImage, ACorruptImageNamesTheDecodersFailure) {
    const nimbrel::QtTrayFacility tray;
    auto bytes = velmora::tray::tray_base_image();
    bytes.resize(40);
    const auto decoded = tray.decode_png(bytes);
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
    EXPECT_FALSE(std::get<std::string>(decoded).empty());
}

}  // namespace
