/*
 * Checks the tray icon with a status dot drawn on it, and the blending of single pixels beneath
 * that. compose_tray_status_icon answers with either an icon or an error text, so the tests first
 * cover refused input and then compare pixels. Bases of one colour make the zoom invisible and
 * leave the corners, ring and dot to check; a framed base and a patterned one test the crop and
 * the reach of the dot.
 */
#include "tray/tray_icon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora::tray {
namespace {

using nimbrel::Icon;

// Four bytes per pixel, row by row. The count is widened to size_t before multiplying, so large
// sizes do not wrap at 32 bits.
Icon uniform(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) {
    Icon icon{width, height, {}};
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        icon.rgba.insert(icon.rgba.end(), rgba.begin(), rgba.end());
    }
    return icon;
}

// For a 32 pixel wide icon, (1, 1) starts at byte (1 x 32 + 1) x 4 = 132. The caller has to keep x
// and y inside the image.
std::array<uint8_t, 4> pixel_of(const Icon& icon, uint32_t x, uint32_t y) {
    const auto* at = icon.rgba.data() + (size_t{y} * icon.width + x) * 4;
    return {at[0], at[1], at[2], at[3]};
}

// The expectation only records a failure; std::get then throws if the result is an error text, so
// no test goes on with a missing icon.
Icon drawn(const Icon& base, AgentStatus status) {
    auto result = compose_tray_status_icon(base, status);
    EXPECT_TRUE(std::holds_alternative<Icon>(result));
    return std::get<Icon>(result);
}

constexpr std::array<uint8_t, 4> kBase = {10, 20, 30, 255};

TEST(TrayStatusIcon, RefusesEmptySizesAndShortPixelData) {
    struct Case {
        uint32_t width, height;
        size_t bytes;
        const char* error;
    };
    // A zero side is reported as a bad size even when bytes are present. 4095 is one byte short of
    // 32 x 32 x 4. In 32-bit arithmetic the huge size would wrap to 4 bytes, which the 16 given
    // would satisfy, so this case demands a wider calculation.
    const Case cases[] = {
        {0, 32, 0, kIconSizeInvalid},
        {32, 0, 4096, kIconSizeInvalid},
        {32, 32, 4095, kIconPixelsInvalid},
        {32, 32, 0, kIconPixelsInvalid},
        {0xFFFFFFFF, 0xFFFFFFFF, 16, kIconPixelsInvalid},
    };
    for (const auto& c : cases) {
        const Icon base{c.width, c.height, std::vector<uint8_t>(c.bytes, 0xFF)};
        const auto result = compose_tray_status_icon(base, AgentStatus::Online);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.width << "x" << c.height;
        EXPECT_EQ(std::get<std::string>(result), c.error);
    }
}

TEST(TrayStatusIcon, ReadsOnlyTheImagesOwnPixelsAndAnswersExactlyThatMany) {
    Icon base = uniform(32, 32, kBase);
    const Icon plain = drawn(base, AgentStatus::Busy);
    // One pixel too many: it must neither change the drawing nor lengthen the answer beyond 32 x
    // 32 x 4 = 4096 bytes.
    base.rgba.insert(base.rgba.end(), {1, 2, 3, 4});
    const Icon longer = drawn(base, AgentStatus::Busy);
    EXPECT_EQ(longer.rgba.size(), 4096u);
    EXPECT_EQ(longer.rgba, plain.rgba);
}

// Expected values from an independent single-precision model of the drawing over an opaque
// base of one colour (whose zoom is the same colour).
TEST(TrayStatusIcon, CornersRingAndDotOverAOneColourBase) {
    struct Case {
        uint32_t width, height;
        AgentStatus status;
        uint32_t x, y;
        std::array<uint8_t, 4> pixel;
    };
    // Distances run from pixel centres: x = 27 is 27.5 - 23.68 = 3.82 from the dot's centre and
    // has the pure colour, while x = 29 is 5.82 away and already mixes with white. Cleared corners
    // keep the colour of the base and lose just their alpha.
    const Case cases[] = {
        // 1 x 1: alpha 255 x 0.72 = 184, then white at 184 and the colour at 173.
        {1, 1, AgentStatus::Online, 0, 0, {95, 206, 180, 248}},
        {1, 1, AgentStatus::Busy, 0, 0, {238, 165, 62, 248}},
        // 2 x 2: the dot centre clamped to (1.06, 1.06).
        {2, 2, AgentStatus::Away, 0, 0, {62, 56, 63, 242}},
        {2, 2, AgentStatus::Away, 1, 1, {131, 87, 90, 246}},
        {2, 2, AgentStatus::Offline, 1, 0, {81, 88, 97, 244}},
        // 32 x 32: the dot at (23.68, 23.68), exact colour at its centre, corners cleared.
        {32, 32, AgentStatus::Online, 23, 23, {0x31, 0xD0, 0xAA, 255}},
        {32, 32, AgentStatus::Busy, 0, 0, {10, 20, 30, 0}},
        {32, 32, AgentStatus::Busy, 31, 31, {10, 20, 30, 0}},
        {32, 32, AgentStatus::Online, 1, 1, {10, 20, 30, 0}},
        {32, 32, AgentStatus::Offline, 27, 23, {0x9C, 0xA3, 0xAF, 255}},
        {32, 32, AgentStatus::Online, 29, 23, {165, 234, 217, 255}},
        {32, 32, AgentStatus::Away, 16, 16, {10, 20, 30, 255}},
        // 64 x 32: radii of m = 32, dot at (47.36, 23.68).
        {64, 32, AgentStatus::Busy, 47, 23, {0xFF, 0x95, 0x00, 255}},
        {64, 32, AgentStatus::Offline, 52, 23, {0x9C, 0xA3, 0xAF, 255}},
        {64, 32, AgentStatus::Away, 40, 16, {10, 20, 30, 255}},
        {64, 32, AgentStatus::Online, 63, 31, {10, 20, 30, 0}},
        {64, 32, AgentStatus::Busy, 0, 0, {10, 20, 30, 0}},
    };
    for (const auto& c : cases) {
        const Icon icon = drawn(uniform(c.width, c.height, kBase), c.status);
        EXPECT_EQ(pixel_of(icon, c.x, c.y), c.pixel)
            << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

// A frame of another colour just outside the crop (23 x 23 from (4, 4), 46 x 23 from (9, 4))
// must leave no trace: the zoom reads the crop alone.
TEST(TrayStatusIcon, ZoomsTheCentredCropOnly) {
    // The crop is centred with the offset rounded down: (32 - 23) / 2 gives 4 and (64 - 46) / 2
    // gives 9.
    struct Case {
        uint32_t width, height, left, top, crop_width, crop_height;
    };
    for (const Case c : {Case{32, 32, 4, 4, 23, 23}, Case{64, 32, 9, 4, 46, 23}}) {
        Icon framed = uniform(c.width, c.height, {250, 0, 0, 255});
        for (uint32_t y = c.top; y < c.top + c.crop_height; ++y) {
            for (uint32_t x = c.left; x < c.left + c.crop_width; ++x) {
                // Paints the base colour over the crop, leaving the red frame around it. If the
                // zoom read one pixel too far, red would mix into the edge and the two images
                // would differ.
                std::copy(kBase.begin(), kBase.end(),
                          framed.rgba.begin() + (size_t{y} * c.width + x) * 4);
            }
        }
        EXPECT_EQ(drawn(framed, AgentStatus::Away).rgba,
                  drawn(uniform(c.width, c.height, kBase), AgentStatus::Away).rgba)
            << c.width << "x" << c.height;
    }
}

TEST(TrayStatusIcon, StatusesDifferOnlyInsideTheColourDisc) {
    // Colour and alpha vary from pixel to pixel, so a shifted or differently blended pixel is
    // likely to show.
    Icon base{32, 32, {}};
    for (uint32_t i = 0; i < 32 * 32; ++i) {
        base.rgba.insert(base.rgba.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i),
                                           static_cast<uint8_t>(255 - i % 256),
                                           static_cast<uint8_t>(128 + i % 128)});
    }
    const Icon online = drawn(base, AgentStatus::Online);
    for (const auto status : {AgentStatus::Busy, AgentStatus::Away, AgentStatus::Offline}) {
        const Icon other = drawn(base, status);
        for (uint32_t y = 0; y < 32; ++y) {
            for (uint32_t x = 0; x < 32; ++x) {
                // The 0.5 moves from the pixel's corner to its centre. From 6.27 on, the status
                // colour must have no effect; closer pixels are not compared.
                const double dist = std::hypot(x + 0.5 - 23.68, y + 0.5 - 23.68);
                if (dist >= 6.27) {
                    EXPECT_EQ(pixel_of(other, x, y), pixel_of(online, x, y)) << x << "," << y;
                }
            }
        }
        // Without this check a drawing that ignored the status would pass as well.
        EXPECT_NE(pixel_of(other, 23, 23), pixel_of(online, 23, 23));
    }
}

// Over an opaque pixel the alpha should stay 255, but 128, 132 and so on up to 252 end at 254. The
// loop leaves out 0 and 255, which the next test covers as cases of their own.
TEST(TrayStatusIconCompositing, TruncatesAndLosesAnAlphaStepForMultiplesOfFour) {
    for (int alpha = 1; alpha < 255; ++alpha) {
        uint8_t pixel[4] = {0, 0, 0, 255};
        composite_over(pixel, {255, 255, 255, static_cast<uint8_t>(alpha)});
        const bool short_of_one = alpha >= 128 && alpha % 4 == 0;
        EXPECT_EQ(pixel[3], short_of_one ? 254 : 255) << alpha;
    }
    uint8_t black[4] = {0, 0, 0, 255};
    // White at alpha 183 over black gives exactly 183, and as 183 is no multiple of 4 the alpha
    // stays 255.
    composite_over(black, {255, 255, 255, 183});
    EXPECT_EQ((std::array<uint8_t, 4>{black[0], black[1], black[2], black[3]}),
              (std::array<uint8_t, 4>{183, 183, 183, 255}));
}

TEST(TrayStatusIconCompositing, TransparentKeepsOpaqueReplacesAndNothingOverNothingStays) {
    struct Case {
        std::array<uint8_t, 4> pixel, layer, result;
    };
    // A layer with alpha 0 changes nothing, even on a nearly transparent pixel. An opaque layer
    // replaces the pixel. Over a pixel with alpha 0 the layer is taken as it is, so the hidden 9s
    // do not tint the result.
    const Case cases[] = {
        {{1, 2, 3, 4}, {200, 200, 200, 0}, {1, 2, 3, 4}},
        {{1, 2, 3, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {{9, 9, 9, 0}, {200, 100, 50, 128}, {200, 100, 50, 128}},
    };
    for (const auto& c : cases) {
        // Copied because composite_over writes its result into the pixel it is given.
        uint8_t pixel[4] = {c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3]};
        const uint8_t layer[4] = {c.layer[0], c.layer[1], c.layer[2], c.layer[3]};
        composite_over(pixel, layer);
        EXPECT_EQ((std::array<uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}), c.result);
    }
}

}  // namespace
}  // namespace velmora::tray
