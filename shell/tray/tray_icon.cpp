/*
 * Draws the tray icon for a status: the middle of the base image enlarged to full size, rounded
 * corners, and a white-ringed dot in the status colour at the lower right. The base is checked,
 * cropped and resampled first; then each pixel gets its corner coverage, the ring and the fill, in
 * that order. Pixels are RGBA bytes with straight alpha, row by row without padding. Lengths scale
 * with the shorter side, so the output keeps the base's size and the drawing suits any size.
 */
#include "tray_icon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace velmora::tray {

namespace {

// Each constant is the single-precision value named; the ring factor is one unit in the last
// place above the corner factor.
constexpr float kZoomDivisor = 1.4f;
constexpr float kCornerFactor = 0.22f;
constexpr float kRingFactor = 0.22000001f;
constexpr float kDotPosition = 0.74f;
constexpr float kFillFactor = 0.18f;
constexpr float kHalf = 0.5f;
constexpr float kLanczosSupport = 3.0f;

struct Rgb {
    uint8_t red, green, blue;
};

// Offline, and any value outside the enum, gets the grey after the switch.
Rgb dot_colour(AgentStatus status) {
    switch (status) {
        case AgentStatus::Online:
            return {0x31, 0xD0, 0xAA};
        case AgentStatus::Busy:
            return {0xFF, 0x95, 0x00};
        case AgentStatus::Away:
            return {0xFF, 0x3B, 0x30};
        case AgentStatus::Offline:
            break;
    }
    return {0x9C, 0xA3, 0xAF};
}

// Nearest integer, halves away from zero, limited to a byte.
uint8_t round_to_byte(float value) {
    // The clamp comes before the cast because Lanczos weights can be negative: sums may fall below
    // 0 or rise above 255, which a byte cannot hold.
    return static_cast<uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

// Turns a signed distance to an edge into coverage, giving a soft edge one pixel wide.
float clamp01(float value) {
    return std::min(1.0f, std::max(0.0f, value));
}

// The limit at zero is returned directly, since the formula would divide 0 by 0 there.
float sinc(float t) {
    if (t == 0.0f) return 1.0f;
    const float a = t * std::numbers::pi_v<float>;
    return std::sin(a) / a;
}

float lanczos3(float x) {
    if (std::fabs(x) >= kLanczosSupport) return 0.0f;
    return sinc(x) * sinc(x / kLanczosSupport);
}

// The source pixels of one output position and their normalised weights.
struct Taps {
    uint32_t first = 0;
    std::vector<float> weights;
};

// Finds the source pixels that feed one output position. For 23 pixels enlarged to 32, output 0
// has its centre at 0.5 * 23 / 32 = 0.36; the support of 3 reaches from -3 to 4 after rounding
// outwards and is cut to pixels 0 to 3.
Taps taps_for(uint32_t out, uint32_t n_in, uint32_t n_out) {
    const float ratio = static_cast<float>(n_in) / static_cast<float>(n_out);
    // The kernel widens only when shrinking; when enlarging it keeps its support of 3 source
    // pixels.
    const float scale = std::max(1.0f, ratio);
    const float support = kLanczosSupport * scale;
    const float centre = (static_cast<float>(out) + 0.5f) * ratio;
    const auto low = static_cast<int64_t>(std::floor(centre - support));
    const auto first = static_cast<uint32_t>(std::clamp<int64_t>(low, 0, int64_t{n_in} - 1));
    const auto high = static_cast<int64_t>(std::ceil(centre + support));
    // The lower bound of first + 1 guarantees at least one tap.
    const auto end = static_cast<uint32_t>(std::clamp<int64_t>(high, int64_t{first} + 1, n_in));
    Taps taps{first, {}};
    float sum = 0.0f;
    for (uint32_t i = first; i < end; ++i) {
        const float weight = lanczos3((static_cast<float>(i) - (centre - 0.5f)) / scale);
        taps.weights.push_back(weight);
        sum += weight;
    }
    // Cutting the kernel at the image border loses part of its weight; dividing by the sum keeps a
    // flat area at its own brightness up to the edge.
    for (float& weight : taps.weights) weight /= sum;
    return taps;
}

// Lanczos3 on all four channels alike: vertical into floats, then horizontal to rounded bytes.
std::vector<uint8_t> resample(const std::vector<uint8_t>& source, uint32_t in_w, uint32_t in_h,
                              uint32_t out_w, uint32_t out_h) {
    // The intermediate image has the source width and the output height. It stays in floats, so
    // rounding happens once, at the end.
    std::vector<float> vertical(size_t{in_w} * out_h * 4, 0.0f);
    for (uint32_t y = 0; y < out_h; ++y) {
        const Taps taps = taps_for(y, in_h, out_h);
        for (uint32_t x = 0; x < in_w; ++x) {
            float sums[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < taps.weights.size(); ++i) {
                const size_t at = ((taps.first + i) * in_w + x) * 4;
                for (size_t c = 0; c < 4; ++c) {
                    sums[c] += static_cast<float>(source[at + c]) * taps.weights[i];
                }
            }
            for (size_t c = 0; c < 4; ++c) vertical[(size_t{y} * in_w + x) * 4 + c] = sums[c];
        }
    }
    std::vector<uint8_t> out(size_t{out_w} * out_h * 4, 0);
    for (uint32_t x = 0; x < out_w; ++x) {
        const Taps taps = taps_for(x, in_w, out_w);
        for (uint32_t y = 0; y < out_h; ++y) {
            float sums[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < taps.weights.size(); ++i) {
                const size_t at = (size_t{y} * in_w + taps.first + i) * 4;
                for (size_t c = 0; c < 4; ++c) sums[c] += vertical[at + c] * taps.weights[i];
            }
            for (size_t c = 0; c < 4; ++c) {
                out[(size_t{y} * out_w + x) * 4 + c] = round_to_byte(sums[c]);
            }
        }
    }
    return out;
}

// The crop of one axis: about n / 1.4 pixels, centred.
struct Crop {
    uint32_t offset = 0;
    uint32_t size = 0;
};

// For 32 pixels, 32 / 1.4 = 22.86 rounds to 23 and the offset is (32 - 23) / 2 = 4; the odd pixel
// left over falls at the far end.
Crop crop_for(uint32_t n) {
    const float wanted = std::max(1.0f, std::round(static_cast<float>(n) / kZoomDivisor));
    // Saturating conversion: the value is at least 1 here.
    const uint32_t size = wanted >= 4294967296.0f ? std::numeric_limits<uint32_t>::max()
                                                  : static_cast<uint32_t>(wanted);
    const uint32_t clamped = std::min(size, n);
    return {(n - clamped) / 2, clamped};
}

std::vector<uint8_t> zoomed(const nimbrel::Icon& base) {
    const Crop cx = crop_for(base.width);
    const Crop cy = crop_for(base.height);
    std::vector<uint8_t> crop(size_t{cx.size} * cy.size * 4);
    for (uint32_t y = 0; y < cy.size; ++y) {
        // Row offsets use the base's full width, while the copy is packed to the crop's width.
        const auto* row = base.rgba.data() + ((size_t{cy.offset} + y) * base.width + cx.offset) * 4;
        std::copy(row, row + size_t{cx.size} * 4, crop.data() + size_t{y} * cx.size * 4);
    }
    // Nothing was cut off, as with a 1 by 1 image, so there is nothing to enlarge.
    if (cx.size == base.width && cy.size == base.height) return crop;
    return resample(crop, cx.size, cy.size, base.width, base.height);
}

}  // namespace

// Puts one straight-alpha colour over a pixel in place. An empty layer leaves the pixel alone and
// an opaque one replaces it; in between, the colours are weighted by alpha and divided by the
// resulting alpha. Over a fully transparent pixel that yields the layer's own colour, not a
// darkened one. Results are truncated to bytes, not rounded.
void composite_over(uint8_t* pixel, const uint8_t (&layer)[4]) {
    if (layer[3] == 0) return;
    if (layer[3] == 255) {
        std::copy(layer, layer + 4, pixel);
        return;
    }
    const float fa = static_cast<float>(layer[3]) / 255.0f;
    const float ba = static_cast<float>(pixel[3]) / 255.0f;
    const float a = fa + ba - fa * ba;
    if (a == 0.0f) return;
    for (size_t c = 0; c < 3; ++c) {
        const float cf = static_cast<float>(layer[c]) / 255.0f;
        const float cb = static_cast<float>(pixel[c]) / 255.0f;
        const float value = (cf * fa + cb * ba * (1.0f - fa)) / a;
        pixel[c] = static_cast<uint8_t>(std::clamp(255.0f * value, 0.0f, 255.0f));
    }
    pixel[3] = static_cast<uint8_t>(std::clamp(255.0f * a, 0.0f, 255.0f));
}

DrawnIcon compose_tray_status_icon(const nimbrel::Icon& base, AgentStatus status) {
    const uint32_t w = base.width;
    const uint32_t h = base.height;
    if (w == 0 || h == 0) return std::string(kIconSizeInvalid);
    const uint64_t pixels = uint64_t{w} * h;
    // The first test keeps pixels * 4 from overflowing in the second. A buffer longer than needed
    // is accepted, and the surplus is never read.
    if (pixels > std::numeric_limits<uint64_t>::max() / 4 || base.rgba.size() < pixels * 4) {
        return std::string(kIconPixelsInvalid);
    }

    nimbrel::Icon icon{w, h, zoomed(base)};
    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);
    const float m = std::min(fw, fh);
    const float corner = kCornerFactor * m;
    // The added half pixel puts half coverage exactly on the nominal radius. At 32 by 32 the
    // ring's limit is 7.04 + 0.5 = 7.54 and the fill's 5.76 + 0.5 = 6.26, which leaves a white rim
    // about 1.3 pixels wide.
    const float white_limit = kRingFactor * m + kHalf;
    const float colour_limit = kFillFactor * m + kHalf;
    // Capped at half the shorter side so that the lower bound for the centre cannot pass the upper
    // one on tiny icons.
    const float clamp_radius = std::min(white_limit, m * kHalf);
    // Keeps the whole ring inside the image. At width 32 the wanted centre 0.74 * 32 = 23.68 lies
    // below the bound 32 - 7.54 = 24.46 and is kept.
    const float cx = std::min(fw - clamp_radius, std::max(clamp_radius, kDotPosition * fw));
    const float cy = std::min(fh - clamp_radius, std::max(clamp_radius, kDotPosition * fh));
    const Rgb dot = dot_colour(status);

    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* pixel = icon.rgba.data() + (size_t{y} * w + x) * 4;
            // Distances are measured from pixel centres, hence the half.
            const float px = static_cast<float>(x) + kHalf;
            const float py = static_cast<float>(y) + kHalf;
            // Corners before the dot, so the dot is never cut by them.
            const float qx = std::min(fw - corner, std::max(corner, px));
            // (qx, qy) is the nearest point of the rectangle inset by the corner radius. Away from
            // the corners the distance is at most that radius; at 32 by 32 the first pixel is 9.25
            // away, beyond 7.54, and becomes transparent.
            const float qy = std::min(fh - corner, std::max(corner, py));
            const float coverage = clamp01((corner + kHalf) - std::hypot(px - qx, py - qy));
            // Coverage multiplies the alpha already there, so transparent parts of the base stay
            // transparent.
            pixel[3] = round_to_byte(static_cast<float>(pixel[3]) * coverage);

            const float dist = std::hypot(px - cx, py - cy);
            const uint8_t ring[4] = {255, 255, 255,
                                     round_to_byte(clamp01(white_limit - dist) * 255.0f)};
            // The ring is a full white disc; the smaller fill painted over it leaves only the rim
            // visible.
            composite_over(pixel, ring);
            const uint8_t fill[4] = {dot.red, dot.green, dot.blue,
                                     round_to_byte(clamp01(colour_limit - dist) * 255.0f)};
            composite_over(pixel, fill);
        }
    }
    return icon;
}

}  // namespace velmora::tray
