// Saving pictures by the name's extension: BMP by the program's own codec,
// PNG and WebP by their own writers, JPEG and TIFF through Qt's image
// plug-ins, every file the safe way.

#include "picture_io.h"

#include "graphics/bmp_codec.h"
#include "graphics/exceptions.h"
#include "graphics/picture.h"
#include "graphics/picture_formats.h"
#include "png_writer.h"
#include "webp_writer.h"
#include "write_formats.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

namespace zentriscal {

const WriteFormat* FindWriteFormat(const std::string& extension)
{
    const std::string lower = LowerCaseExtension(extension);
    for (const WriteFormat& format : kWriteFormats)
        if (lower == format.extension)
            return &format;
    return nullptr;
}

namespace {

// The format that writes the bitmap under this extension, or nullptr for
// BMP. Throws InvalidPictureError for an extension or a size it cannot write.
const WriteFormat* WritableFormat(const Image& bitmap, const std::string& extension)
{
    if (LowerCaseExtension(extension) == "bmp")
        return nullptr;
    const WriteFormat* format = FindWriteFormat(extension);
    if (!format)
        throw InvalidPictureError("Cannot save a picture as ." + extension);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::string picture
        = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width == 0 || height == 0)
        throw InvalidPictureError("Cannot save " + picture + " as ." + extension);
    if (format->maxSide > 0 && std::max(width, height) > format->maxSide)
        throw InvalidPictureError("Cannot save " + picture + " as ." + extension + ": at most "
            + std::to_string(format->maxSide) + " pixels a side");
    return format;
}

void EncodeWithQt(const Image& bitmap, const WriteFormat& format, const ByteSink& sink)
{
    // The bitmap's pixels, 0xFFRRGGBB, are what Qt calls RGB32: no copy.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(),
        bitmap.Height(), qsizetype(bitmap.Width()) * 4, QImage::Format_RGB32);
    // Encoded in memory first: a TIFF encoder goes back in its file, so the
    // sink's failures come after the encoding.
    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    QImageWriter writer(&memory, format.qtName);
    if (format.quality >= 0)
        writer.setQuality(format.quality);
    if (format.compression >= 0)
        writer.setCompression(format.compression);
    if (!writer.write(image))
        throw FileWriteError("Stream write error");
    sink(reinterpret_cast<const std::uint8_t*>(memory.data().constData()),
        std::size_t(memory.data().size()));
}

} // namespace

void EncodePicture(const Image& bitmap, const std::string& extension, const ByteSink& sink,
    const EncodeOptions& options)
{
    const WriteFormat* format = WritableFormat(bitmap, extension);
    if (!format) {
        WriteBmp(bitmap, sink);
        return;
    }
    switch (format->encoder) {
    case PictureEncoder::Png:
        WritePng(bitmap, sink, options.threads);
        return;
    case PictureEncoder::Webp:
        WriteWebp(bitmap, sink, options.webpLossless, options.threads != 1);
        return;
    case PictureEncoder::Qt:
        EncodeWithQt(bitmap, *format, sink);
        return;
    }
}

void EncodePictureFile(
    const Image& bitmap, const std::string& fileName, const EncodeOptions& options)
{
    const std::string extension = PictureFileExtension(fileName);
    WritableFormat(bitmap, extension); // refused before anything is written
    WriteFileSafely(
        fileName, [&](const ByteSink& sink) { EncodePicture(bitmap, extension, sink, options); });
}

} // namespace zentriscal
