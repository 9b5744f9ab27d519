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
#include <exception>
#include <vector>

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

// A write-only device that gathers what it is given and passes it to a
// sink in pieces of 64 KiB. A failure of the sink is kept, not thrown
// through the encoder, and thrown again by Finish().
class SinkDevice : public QIODevice
{
public:
    explicit SinkDevice(const ByteSink& sink)
        : sink_(sink)
    {
        pending_.reserve(kPiece);
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }

    // Passes on what is still gathered; throws the sink's failure.
    void Finish()
    {
        Pass();
        if (failure_)
            std::rethrow_exception(failure_);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (failure_)
            return -1;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        pending_.insert(pending_.end(), bytes, bytes + size);
        if (pending_.size() >= kPiece)
            Pass();
        return failure_ ? -1 : size;
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;

    void Pass()
    {
        if (failure_ || pending_.empty())
            return;
        try {
            sink_(pending_.data(), pending_.size());
        } catch (...) {
            failure_ = std::current_exception();
        }
        pending_.clear();
    }

    const ByteSink& sink_;
    std::vector<std::uint8_t> pending_;
    std::exception_ptr failure_;
};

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

bool CanEncodePicture(const std::string& extension)
{
    return LowerCaseExtension(extension) == "bmp" || FindQtWriteFormat(extension) != nullptr;
}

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
    if (format->seeks) {
        QBuffer memory;
        memory.open(QIODevice::WriteOnly);
        Encode(image, *format, memory);
        sink(reinterpret_cast<const std::uint8_t*>(memory.data().constData()),
            std::size_t(memory.data().size()));
        return;
    }
    SinkDevice device(sink);
    try {
        Encode(image, *format, device);
    } catch (const EWriteError&) {
        device.Finish(); // the sink's own failure, when it was the cause
        throw;
    }
    device.Finish();
}

void WriteQtPictureFile(const TBitmap& bitmap, const std::string& fileName)
{
    const std::string extension = PictureFileExtension(fileName);
    WritableFormat(bitmap, extension); // refused before anything is written
    WriteFileSafely(
        fileName, [&](const ByteSink& sink) { EncodePicture(bitmap, extension, sink); });
}

} // namespace zentriscal
