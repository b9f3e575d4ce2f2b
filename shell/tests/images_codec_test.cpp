// Decoding by signature within the limits, over tiny images made here.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "images/qt/image_codec.h"

namespace velmora::images {
namespace {

// The left pixel is red and the right one blue, both opaque, so a swapped channel or a reversed
// row shows in the decoded values.
Bytes encoded(const char* format, QImage::Format pixel_format = QImage::Format_RGBA8888) {
    QImage image(2, 1, pixel_format);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(1, 0, QColor(0, 0, 255, 255));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Full quality keeps WebP lossless, so the pixels come back as they were.
    EXPECT_TRUE(image.save(&buffer, format, 100)) << format;
    return {data.begin(), data.end()};
}

uint32_t crc32_of(const uint8_t* data, std::size_t size) {
    // PNG's CRC-32 starts from all ones and is inverted at the end.
    uint32_t crc = 0xffffffffU;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

// A PNG whose header claims this size (its pixel data is that of a 2 × 1 image).
Bytes png_claiming(uint32_t width, uint32_t height) {
    auto png = encoded("png");
    const auto put = [&](std::size_t at, uint32_t value) {
        // PNG numbers are big-endian: 16385 is stored as 00 00 40 01.
        for (int i = 0; i < 4; ++i)
            png[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    // The checksum covers the chunk type at 12 and its 13 data bytes, so it must come after both
    // sizes are put in. With a stale one, a decoder could refuse the header for its checksum and
    // not its size.
    put(29, crc32_of(png.data() + 12, 17));
    return png;
}

// 1 × 1 GIF, one red pixel.
const Bytes kGif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0, 0, 0,  0,
                 0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 'D',  1, 0, ';'};

std::string outcome(const DecodeResult& result) {
    if (const auto* error = std::get_if<std::string>(&result)) return "!" + *error;
    const auto& image = std::get<DecodedImage>(result);
    std::string text = std::to_string(image.width) + "x" + std::to_string(image.height);
    // Each pixel prints as red, blue and alpha; green is left out.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        text += " " + std::to_string(image.rgba[i]) + "," + std::to_string(image.rgba[i + 2]) +
                "," + std::to_string(image.rgba[i + 3]);
    }
    return text;
}

TEST(ImageDecoding, DecodesTheFiveFormatsToRgba) {
    const auto decoder = qt::make_image_decoder();
    const std::pair<Bytes, std::string> cases[] = {
        {encoded("png"), "2x1 255,0,255 0,255,255"},
        {encoded("bmp", QImage::Format_RGB32), "2x1 255,0,255 0,255,255"},
        {encoded("webp"), "2x1 255,0,255 0,255,255"},
        {kGif, "1x1 255,0,255"},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(outcome(decoder->decode_image_rgba(bytes)), expected);
    // JPEG is lossy, so only the buffer size is compared: 2 × 1 × 4 = 8 bytes.
    const auto jpeg = decoder->decode_image_rgba(encoded("jpeg", QImage::Format_RGB32));
    ASSERT_TRUE(std::holds_alternative<DecodedImage>(jpeg)) << outcome(jpeg);
    EXPECT_EQ(std::get<DecodedImage>(jpeg).rgba.size(), 8u);
}

TEST(ImageDecoding, RefusesUnknownDamagedAndOversizeData) {
    const auto decoder = qt::make_image_decoder();
    auto damaged = encoded("png");
    // The signature and header chunk take 33 bytes, so this cut leaves a whole header and breaks
    // the next chunk.
    damaged.resize(40);
    const std::string html = "<!doctype html><title>404</title>";
    // 16385 is over the side limit, while 8192 × 8193 keeps both sides within it and must fail on
    // the total.
    const Bytes cases[] = {
        Bytes(html.begin(), html.end()), Bytes{'I', 'I', '*', 0, 8, 0, 0, 0}, damaged,
        png_claiming(16'385, 1),         png_claiming(8'192, 8'193),          {},
    };
    for (const auto& bytes : cases) {
        const auto answer = outcome(decoder->decode_image_rgba(bytes));
        // Searching backwards from position 0 can match only at the start, so 0 means the answer
        // begins with the prefix.
        EXPECT_EQ(answer.rfind(std::string("!") + kUnknownFormatPrefix, 0), 0u) << answer;
    }
}

}  // namespace
}  // namespace velmora::images
