/*
 * Turns a QImage into a bitmap of opaque 0xFFRRGGBB pixels, blending transparency into white.
 * PlanFor picks one of six source formats and the row function that reads it; BitmapFromImage then
 * walks the picture in strips, has Qt convert them only if the image is not already in that
 * format, and runs the function on each row. Row functions cast raw bytes without checking them,
 * so a plan's format and function must change together.
 */
#include "image_to_bitmap.h"

#include "graphics/exceptions.h"

#include <QPixelFormat>
#include <QRgba64>

#include <algorithm>
#include <cstdint>

namespace zentriscal {

namespace {

constexpr std::uint32_t kOpaque = Canvas::kOpaque;
// Rows converted by Qt at a time, for images not read in place.
constexpr int kStripRows = 64;

enum class Alpha { None, Straight, Premultiplied };

// One channel of largest value Max with alpha a, over white, in eight bits.
template <std::uint64_t Max, Alpha Kind> std::uint32_t Channel(std::uint64_t c, std::uint64_t a)
{
    if constexpr (Kind == Alpha::Straight) {
        constexpr std::uint64_t kSquare = Max * Max;
        // Blending and narrowing share one division, so nothing is rounded twice; doubling both
        // sides lets kSquare add the half. With Max 255, c 0 and a 128 the blend is 255 * 127 =
        // 32385, and (32385 * 510 + 65025) / 130050 gives 127.
        return std::uint32_t(((c * a + Max * (Max - a)) * 510 + kSquare) / (2 * kSquare));
    } else {
        // Adding Max before subtracting a keeps the unsigned value from wrapping. The clamp stops
        // a colour larger than its alpha from passing 255 and spilling into the neighbouring
        // channel in ConvertRow.
        if constexpr (Kind == Alpha::Premultiplied)
            c = std::min(c + Max - a, Max);
        // With Max 65535, 32767 gives 127 and 32768 gives 128.
        return std::uint32_t((c * 510 + Max) / (2 * Max));
    }
}

// Eight bits a channel: QRgb, 0xAARRGGBB.
struct Pixel32
{
    using Type = QRgb;
    static constexpr std::uint64_t kMax = 255;
    static std::uint64_t Red(Type p) { return std::uint64_t(qRed(p)); }
    static std::uint64_t Green(Type p) { return std::uint64_t(qGreen(p)); }
    static std::uint64_t Blue(Type p) { return std::uint64_t(qBlue(p)); }
    static std::uint64_t AlphaOf(Type p) { return std::uint64_t(qAlpha(p)); }
};

// Sixteen bits a channel.
struct Pixel64
{
    using Type = QRgba64;
    static constexpr std::uint64_t kMax = 65535;
    static std::uint64_t Red(Type p) { return p.red(); }
    static std::uint64_t Green(Type p) { return p.green(); }
    static std::uint64_t Blue(Type p) { return p.blue(); }
    static std::uint64_t AlphaOf(Type p) { return p.alpha(); }
};

template <class Pixel, Alpha Kind> void ConvertRow(const uchar* line, std::uint32_t* out, int width)
{
    const auto* in = reinterpret_cast<const typename Pixel::Type*>(line);
    for (int x = 0; x < width; ++x) {
        const typename Pixel::Type p = in[x];
        const std::uint64_t a = Kind == Alpha::None ? Pixel::kMax : Pixel::AlphaOf(p);
        out[x] = kOpaque | (Channel<Pixel::kMax, Kind>(Pixel::Red(p), a) << 16)
            | (Channel<Pixel::kMax, Kind>(Pixel::Green(p), a) << 8)
            | Channel<Pixel::kMax, Kind>(Pixel::Blue(p), a);
    }
}

// Channels already have eight bits, so only the top byte is replaced.
void CopyOpaqueRow(const uchar* line, std::uint32_t* out, int width)
{
    const auto* in = reinterpret_cast<const QRgb*>(line);
    for (int x = 0; x < width; ++x)
        out[x] = kOpaque | (in[x] & 0xFFFFFFu);
}

using RowConverter = void (*)(const uchar* line, std::uint32_t* out, int width);

struct Plan
{
    QImage::Format format; // the format rows are converted from
    RowConverter convert;
};

// The format the image's rows are read in, and how, by its channel width
// and its kind of alpha.
Plan PlanFor(const QImage& image)
{
    const QPixelFormat pixel = image.pixelFormat();
    // The widest colour channel decides: 5-6-5 pixels are read at eight bits, ten-bit ones at
    // sixteen, so that Channel does the rounding.
    const bool deep = std::max({ pixel.redSize(), pixel.greenSize(), pixel.blueSize() }) > 8;
    const Alpha alpha = !image.hasAlphaChannel()               ? Alpha::None
        : pixel.premultiplied() == QPixelFormat::Premultiplied ? Alpha::Premultiplied
                                                               : Alpha::Straight;
    switch (alpha) {
    case Alpha::None:
        return deep ? Plan { QImage::Format_RGBX64, &ConvertRow<Pixel64, Alpha::None> }
                    : Plan { QImage::Format_RGB32, &CopyOpaqueRow };
    case Alpha::Straight:
        return deep ? Plan { QImage::Format_RGBA64, &ConvertRow<Pixel64, Alpha::Straight> }
                    : Plan { QImage::Format_ARGB32, &ConvertRow<Pixel32, Alpha::Straight> };
    case Alpha::Premultiplied:
        break;
    }
    return deep
        ? Plan { QImage::Format_RGBA64_Premultiplied, &ConvertRow<Pixel64, Alpha::Premultiplied> }
        : Plan { QImage::Format_ARGB32_Premultiplied, &ConvertRow<Pixel32, Alpha::Premultiplied> };
}

} // namespace

std::unique_ptr<Image> BitmapFromImage(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    auto bitmap = std::make_unique<Image>(width, height);
    // A null image has zero sides too and ends here as an empty bitmap.
    if (width == 0 || height == 0)
        return bitmap;

    const Plan plan = PlanFor(image);
    const bool inPlace = image.format() == plan.format;
    for (int top = 0; top < height; top += kStripRows) {
        const int rows = std::min(kStripRows, height - top);
        // In place, the strip merely shares the image's pixels; otherwise at most kStripRows
        // converted rows are held at once.
        const QImage strip
            = inPlace ? image : image.copy(0, top, width, rows).convertToFormat(plan.format);
        // Qt signals a failed allocation by a null image, which has no rows to read.
        if (strip.isNull())
            throw PictureTooLargeError("Out of system resources");
        // A converted strip counts its rows from 0: at height 100 the second strip's row 0 goes to
        // bitmap row 64.
        const int first = inPlace ? top : 0;
        for (int y = 0; y < rows; ++y)
            plan.convert(strip.constScanLine(first + y), bitmap->ScanLine(top + y), width);
    }
    return bitmap;
}

} // namespace zentriscal
