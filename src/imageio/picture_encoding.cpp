// Saving pictures by the name's extension: BMP by the program's own codec,
// the other formats through Qt's image plug-ins, every file the safe way.

#include "picture_io.h"

#include "bmp_codec.h"
#include "exceptions.h"
#include "picture.h"
#include "picture_formats.h"
#include "qt_write_formats.h"

#include <QBuffer>
#include <QIODevice>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

namespace zentriscal {

const QtWriteFormat* FindQtWriteFormat(const std::string& extension)
{
    const std::string lower = LowerCaseExtension(extension);
    for (const QtWriteFormat& format : kQtWriteFormats)
        if (lower == format.extension)
            return &format;
    return nullptr;
}

namespace {

// The Qt format that writes the bitmap under this extension, or nullptr for
// BMP. Throws EInvalidGraphic for an extension or a size it cannot write.
const QtWriteFormat* WritableFormat(const TBitmap& bitmap, const std::string& extension)
{
    if (LowerCaseExtension(extension) == "bmp")
        return nullptr;
    const QtWriteFormat* format = FindQtWriteFormat(extension);
    if (!format)
        throw EInvalidGraphic("Cannot save a picture as ." + extension);
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::string picture
        = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width == 0 || height == 0)
        throw EInvalidGraphic("Cannot save " + picture + " as ." + extension);
    if (format->maxSide > 0 && std::max(width, height) > format->maxSide)
        throw EInvalidGraphic("Cannot save " + picture + " as ." + extension + ": at most "
            + std::to_string(format->maxSide) + " pixels a side");
    return format;
}

void Encode(const QImage& image, const QtWriteFormat& format, QIODevice& device)
{
    QImageWriter writer(&device, format.qtName);
    if (format.quality >= 0)
        writer.setQuality(format.quality);
    if (format.compression >= 0)
        writer.setCompression(format.compression);
    if (!writer.write(image))
        throw EWriteError("Stream write error");
}

} // namespace

void EncodePicture(const TBitmap& bitmap, const std::string& extension, const ByteSink& sink)
{
    const QtWriteFormat* format = WritableFormat(bitmap, extension);
    if (!format) {
        WriteBmp(bitmap, sink);
        return;
    }
    // The bitmap's pixels, 0xFFRRGGBB, are what Qt calls RGB32: no copy.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(),
        bitmap.Height(), qsizetype(bitmap.Width()) * 4, QImage::Format_RGB32);
    // Encoded in memory first: a TIFF encoder goes back in its file, and an
    // encoder that meets a write error in the middle leaves memory behind
    // (Qt's PNG writer loses a row buffer), so the sink's failures come
    // after the encoding.
    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    Encode(image, *format, memory);
    sink(reinterpret_cast<const std::uint8_t*>(memory.data().constData()),
        std::size_t(memory.data().size()));
}

void WriteQtPictureFile(const TBitmap& bitmap, const std::string& fileName)
{
    const std::string extension = PictureFileExtension(fileName);
    WritableFormat(bitmap, extension); // refused before anything is written
    WriteFileSafely(
        fileName, [&](const ByteSink& sink) { EncodePicture(bitmap, extension, sink); });
}

} // namespace zentriscal
