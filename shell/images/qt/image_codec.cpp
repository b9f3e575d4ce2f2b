/*
 * Implements decoding and the clipboard image write with Qt. Data passes from the signature check
 * through the size limits into QImageReader, and comes out as tightly packed RGBA rows; the
 * clipboard side wraps such rows in a QImage again. The limits are applied to the announced size
 * before decoding and to the real size after it. Neither class keeps state between calls.
 */
#include "image_codec.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

namespace velmora::images::qt {

namespace {

std::string unknown_format(const QString& description) {
    return std::string(kUnknownFormatPrefix) + description.toStdString();
}

class ReaderDecoder : public ImageDecoder {
  public:
    DecodeResult decode_image_rgba(std::span<const uint8_t> data) override {
        const auto format = sniff_image_format(data);
        if (format == ImageFormat::unknown) {
            return unknown_format(QStringLiteral("Unsupported image format"));
        }
        const auto name = format_name(format);
        // fromRawData does not copy, so the caller's data must stay alive while the reader works;
        // buffer and reader both end with this call.
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                                   static_cast<qsizetype>(data.size()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The name is passed with its length, as a string_view need not end in a NUL.
        QImageReader reader(&buffer, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
        // With true the reader would ignore the name given above and choose by content.
        reader.setDecideFormatFromContent(false);
        const QSize size = reader.size();
        // Some files do not reveal their size before decoding. They skip this early refusal and
        // are caught by the second check after the read.
        if (size.isValid()) {
            if (auto error = decode_limit_error(static_cast<uint64_t>(size.width()),
                                                static_cast<uint64_t>(size.height()), 4)) {
                return *error;
            }
        }
        QImage image;
        if (!reader.read(&image)) return unknown_format(reader.errorString());
        // Ruling out zero and negative sides first makes the unsigned casts below sound.
        if (image.width() <= 0 || image.height() <= 0) return std::string(kEmptyImage);
        if (auto error = decode_limit_error(static_cast<uint64_t>(image.width()),
                                            static_cast<uint64_t>(image.height()), 4)) {
            return *error;
        }
        image.convertTo(QImage::Format_RGBA8888);
        DecodedImage decoded{
            static_cast<uint32_t>(image.width()), static_cast<uint32_t>(image.height()), {}};
        // The product is formed in size_t, not int. An image of 3 × 2 pixels has rows of 12 bytes,
        // 24 in total, and its second row starts at 12.
        const auto row_bytes = static_cast<std::size_t>(image.width()) * 4;
        decoded.rgba.resize(row_bytes * static_cast<std::size_t>(image.height()));
        for (int y = 0; y < image.height(); ++y) {
            // Rows are fetched one at a time so that the copy does not depend on how QImage spaces
            // them in memory.
            const auto* row = image.constScanLine(y);
            std::copy(
                row, row + row_bytes,
                decoded.rgba.begin() + static_cast<long>(row_bytes * static_cast<std::size_t>(y)));
        }
        return decoded;
    }
};

class SystemClipboard : public ImageClipboard {
  public:
    nimbrel::MaybeError write_image(const DecodedImage& image) override {
        auto* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) return std::string(kClipboardFailedPrefix) + "no clipboard";
        // This QImage merely borrows the pixels, so rgba must hold width × height × 4 bytes.
        const QImage view(image.rgba.data(), static_cast<int>(image.width),
                          static_cast<int>(image.height), static_cast<qsizetype>(image.width) * 4,
                          QImage::Format_RGBA8888);
        // copy() gives the clipboard pixels of its own, which stay valid after the caller frees
        // the image.
        clipboard->setImage(view.copy());
        return std::nullopt;
    }
};

}  // namespace

// The cap is static in Qt, so making a decoder sets it for every QImageReader in the process. Its
// unit is MiB: 268,435,456 bytes become 256.
std::unique_ptr<ImageDecoder> make_image_decoder() {
    // The reader's own allocation cap, for what it allocates in the image's own layout.
    QImageReader::setAllocationLimit(
        static_cast<int>(kDecodeAllocationLimit / (uint64_t{1024} * 1024)));
    return std::make_unique<ReaderDecoder>();
}

std::unique_ptr<ImageClipboard> make_image_clipboard() {
    return std::make_unique<SystemClipboard>();
}

}  // namespace velmora::images::qt
