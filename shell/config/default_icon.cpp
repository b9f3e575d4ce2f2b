/*
 * Computes the window icon pixel by pixel instead of loading an image. Pixels outside the disc
 * keep the buffer's zero fill and stay transparent.
 */
#include "default_icon.h"

namespace velmora::config {

namespace {

constexpr unsigned kSize = 32;

bool inside_circle(double x, double y, double cx, double cy, double radius) {
    const double dx = x - cx;
    const double dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
}

}  // namespace

nimbrel::Icon default_window_icon() {
    nimbrel::Icon icon{kSize, kSize, std::vector<uint8_t>(size_t{kSize} * kSize * 4, 0)};
    for (unsigned row = 0; row < kSize; ++row) {
        for (unsigned column = 0; column < kSize; ++column) {
            // Sampling at pixel centres keeps the disc symmetric: columns 0 and 31 give 0.5 and
            // 31.5, both 15.5 from the middle.
            const double x = column + 0.5;
            const double y = row + 0.5;
            uint8_t* pixel = &icon.rgba[(size_t{row} * kSize + column) * 4];
            if (!inside_circle(x, y, 16, 16, 15.5)) continue;
            // The second part is the bubble's tail, which narrows downwards: at y = 20.5 it
            // reaches x = 13.5, at y = 23.5 just 10.5.
            const bool bubble = (x >= 8 && x <= 24 && y >= 9 && y <= 20) ||
                                (x >= 10 && x <= 14 && y > 20 && y <= 24 && x - 10 <= 24 - y);
            const uint8_t rgba[4] = {static_cast<uint8_t>(bubble ? 255 : 47),
                                     static_cast<uint8_t>(bubble ? 255 : 123), 255, 255};
            for (int k = 0; k < 4; ++k) pixel[k] = rgba[k];
        }
    }
    return icon;
}

}  // namespace velmora::config
