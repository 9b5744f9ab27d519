// Loading pictures through Qt's image plug-ins: the size from the header
// first, then the check that the file holds its whole picture
// (file_end_check.h), then the decoding, watched for data that ends early
// (jpeg_warning_watch.h), into the bitmap's own memory where the decoder
// writes its layout, else followed by the copy into a bitmap
// (image_to_bitmap.h).

#include "picture_io.h"

#include "file_end_check.h"
#include "graphics/bmp_codec.h"
#include "graphics/exceptions.h"
#include "graphics/readable_file.h"
#include "image_to_bitmap.h"
#include "jpeg_warning_watch.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <array>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace zentriscal {

namespace {

// Memory that Qt's decoders may take for one image: a picture of
// Image::kMaxPixels at sixteen bits a channel with alpha. The size check
// below refuses larger pictures before this limit is ever reached; it bounds
// what a decoder allocates for a file whose header gives no size.
constexpr int kDecoderMemoryMiB = int(Image::kMaxPixels * 8 / (1024 * 1024));

[[noreturn]] void Damaged()
{
    throw FileReadError("Picture file is damaged or cut short");
}

// Bytes in memory as a read-only device, without a copy.
class BytesDevice : public QBuffer
{
public:
    BytesDevice(const std::uint8_t* data, std::size_t size)
    {
        setData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
        open(QIODevice::ReadOnly);
    }
};

void Configure(QImageReader& reader)
{
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecoderMemoryMiB);
}

std::unique_ptr<Image> Decode(QIODevice& device)
{
    QImageReader reader(&device);
    Configure(reader);
    if (!reader.canRead())
        throw InvalidPictureError("Picture file is not valid");

    const QSize size = reader.size();
    const std::int64_t pixels = size.isValid() ? std::int64_t(size.width()) * size.height() : -1;
    if (pixels > Image::kMaxPixels)
        throw PictureTooLargeError("Picture is too large (" + std::to_string(size.width()) + " x "
            + std::to_string(size.height()) + " pixels; the most is "
            + std::to_string(Image::kMaxPixels) + ")");

    const QByteArray format = reader.format();
    if (EndsBeforeThePicture(device))
        Damaged();
    // The header has been read and the device moved: a fresh reader decodes
    // from the start.
    device.seek(0);
    QImageReader decoder(&device, format);
    Configure(decoder);
    // A decoder of opaque 8-bit pixels (Qt's RGB32, 0xFFRRGGBB: the bitmap's
    // own layout) decodes into an image of its size and format that it is
    // given: it gets the bitmap's memory, so that the picture is neither
    // held twice nor copied. An EXIF turn may still make a new image.
    std::unique_ptr<Image> bitmap;
    QImage image;
    if (pixels > 0 && decoder.imageFormat() == QImage::Format_RGB32) {
        bitmap = std::make_unique<Image>();
        bitmap->SetSizeUnfilled(size.width(), size.height());
        image = QImage(reinterpret_cast<uchar*>(bitmap->ScanLine(0)), size.width(), size.height(),
            qsizetype(size.width()) * 4, QImage::Format_RGB32);
    }
    JpegWarningWatch watch;
    if (!decoder.read(&image) || image.isNull() || watch.DataEndedEarly())
        Damaged();
    // Without a size in the header the decoded picture is the first to tell.
    const std::int64_t decoded = std::int64_t(image.width()) * image.height();
    if (pixels >= 0 && decoded != pixels)
        Damaged();
    if (bitmap && image.constBits() == reinterpret_cast<const uchar*>(bitmap->Bits())
        && image.format() == QImage::Format_RGB32)
        return bitmap;
    bitmap.reset();
    return BitmapFromImage(image);
}

// Whether picture file bytes are a BMP's. BMP content goes to the program's
// own codec whatever the file's name: it weighs the pixels a header claims
// against the data before it takes memory, where Qt's plug-in allocates the
// claimed picture first.
template <typename Byte> bool IsBmp(const Byte* data, std::size_t size)
{
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

} // namespace

std::unique_ptr<Image> ReadQtPictureFile(const std::string& fileName)
{
    ReadableFile opened(fileName);
    std::array<char, 2> start {};
    if (::pread(opened.Descriptor(), start.data(), start.size(), 0) == 2 && IsBmp(start.data(), 2))
        return ReadBmpFile(opened);
    QFile file;
    if (!file.open(opened.Descriptor(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw FileOpenError("Cannot open file " + fileName);
    opened.Release();
    return Decode(file);
}

std::unique_ptr<Image> DecodePicture(const std::uint8_t* data, std::size_t size)
{
    if (IsBmp(data, size))
        return DecodeBmp(data, size);
    BytesDevice bytes(data, size);
    return Decode(bytes);
}

bool LooksLikePicture(const std::uint8_t* data, std::size_t size)
{
    if (IsBmp(data, size))
        return true;
    BytesDevice bytes(data, size);
    return !QImageReader::imageFormat(&bytes).isEmpty();
}

} // namespace zentriscal
