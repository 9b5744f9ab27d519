// Whether a GIF file holds less data than its picture needs: its first
// image fewer pixels than its size (the decoder paints what is missing with
// the background and reports success), or the whole file far fewer than the
// canvas it declares (the decoder allocates and clears the canvas before it
// reads a pixel).

#include "file_end_check.h"

#include "byte_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zentriscal {

namespace {

// Counts the pixels that GIF's LZW data yields, without making them: only
// the length of every table entry is kept.
class LzwPixelCount
{
public:
    // Starts the count of an image's data. A minimum code size outside 2..8
    // makes the count stop at once. The table's lengths are not cleared:
    // an entry is always written before it is read.
    void Start(int minCodeSize)
    {
        minCodeSize_ = minCodeSize;
        clear_ = 1 << (minCodeSize & 15);
        ended_ = minCodeSize < 2 || minCodeSize > 8;
        bits_ = 0;
        bitCount_ = 0;
        pixels_ = 0;
        Clear();
    }

    void Feed(std::uint8_t byte)
    {
        if (ended_)
            return; // the bits held stay below 32 only while codes are taken
        bits_ |= std::uint32_t(byte) << bitCount_;
        bitCount_ += 8;
        while (!ended_ && bitCount_ >= codeSize_) {
            const int code = int(bits_ & ((1u << codeSize_) - 1));
            bits_ >>= codeSize_;
            bitCount_ -= codeSize_;
            Take(code);
        }
    }

    std::uint64_t Pixels() const { return pixels_; }

private:
    static constexpr int kTableSize = 4096;

    void Clear()
    {
        codeSize_ = minCodeSize_ + 1;
        next_ = clear_ + 2;
        previous_ = -1;
    }

    void Take(int code)
    {
        if (code == clear_) {
            Clear();
            return;
        }
        if (code == clear_ + 1 || code > next_ || (previous_ < 0 && code >= clear_)) {
            ended_ = true; // the end code, or a code the data cannot hold
            return;
        }
        const std::uint32_t length = code < clear_ ? 1
            : code < next_                         ? lengths_[std::size_t(code)]
                                                   : Length(previous_) + 1;
        pixels_ += length;
        if (previous_ >= 0 && next_ < kTableSize) {
            lengths_[std::size_t(next_)] = Length(previous_) + 1;
            ++next_;
            if (next_ == (1 << codeSize_) && codeSize_ < 12)
                ++codeSize_;
        }
        previous_ = code;
    }

    std::uint32_t Length(int code) const { return code < clear_ ? 1 : lengths_[std::size_t(code)]; }

    int minCodeSize_ = 0;
    int clear_ = 0;
    bool ended_ = true;
    int codeSize_ = 0;
    int next_ = 0;
    int previous_ = -1;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::uint64_t pixels_ = 0;
    std::array<std::uint32_t, kTableSize> lengths_ {};
};

// Sub-blocks up to their zero-length terminator, each byte given to feed;
// false when the data ends first.
template <typename Feed> bool ReadSubBlocks(ByteReader& bytes, Feed feed)
{
    for (;;) {
        const int size = bytes.Next();
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        for (int i = 0; i < size; ++i) {
            const int b = bytes.Next();
            if (b < 0)
                return false;
            feed(std::uint8_t(b));
        }
    }
}

// The size in bytes of a colour table that the flags byte announces.
int ColourTableSize(int flags)
{
    return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0;
}

int Read16(ByteReader& bytes)
{
    const int low = bytes.Next();
    const int high = bytes.Next();
    return high < 0 ? -1 : (high << 8 | low);
}

// A canvas of up to this many pixels is never weighed against the data:
// the decoder takes a few megabytes and milliseconds for it whatever the
// file holds.
constexpr std::uint64_t kCanvasFloorPixels = std::uint64_t(1) << 20;

// How many times the pixels the file's images yield the canvas may hold.
// Their data fills the canvas many times over in an animation, even one
// whose later frames are small rectangles; a single image a good deal
// smaller than the screen still opens.
constexpr std::uint64_t kCanvasPixelsPerDataPixel = 16;

// One image of the file: where its descriptor puts it and how many of its
// pixels its data yields.
struct GifImage
{
    std::uint64_t right = 0; // left + width
    std::uint64_t bottom = 0; // top + height
    std::uint64_t pixels = 0; // width x height
    std::uint64_t yielded = 0;
};

// After the image's introducer: its descriptor, colour table and data,
// counted by count; false when the data ends before the data's terminator.
bool ReadImage(ByteReader& bytes, LzwPixelCount& count, GifImage& image)
{
    const int left = Read16(bytes);
    const int top = Read16(bytes);
    const int width = Read16(bytes);
    const int height = Read16(bytes);
    const int flags = bytes.Next();
    if (left < 0 || top < 0 || height < 0 || flags < 0 || !bytes.Skip(ColourTableSize(flags)))
        return false;
    image.right = std::uint64_t(left) + std::uint64_t(width);
    image.bottom = std::uint64_t(top) + std::uint64_t(height);
    image.pixels = std::uint64_t(width) * std::uint64_t(height);
    const int minCodeSize = bytes.Next();
    if (minCodeSize < 0)
        return false;
    count.Start(minCodeSize);
    const bool whole = ReadSubBlocks(bytes, [&count](std::uint8_t b) { count.Feed(b); });
    image.yielded = count.Pixels();
    return whole;
}

} // namespace

// After the six-byte signature ("GIF87a", "GIF89a"): the screen descriptor,
// then blocks up to the first image, which must have pixels, and whose data
// must end with its terminator and yield at least a pixel for each of them.
// The blocks after it are walked too, up to the trailer or damage (the
// decoder's to judge): the canvas, the screen grown to hold every image,
// must not be far larger than the pixels all their data yields. A file
// that declares pixels it does not hold is damaged, like a first image
// short of pixels: the canvas lies within the size the program reads, so
// "too large" would not be true.
bool GifEndsEarly(ByteReader& bytes)
{
    const int screenWidth = Read16(bytes);
    const int screenHeight = Read16(bytes);
    const int screenFlags = bytes.Next();
    if (screenWidth < 0 || screenHeight < 0 || screenFlags < 0
        || !bytes.Skip(2 + ColourTableSize(screenFlags)))
        return true;
    std::uint64_t canvasWidth = std::uint64_t(screenWidth);
    std::uint64_t canvasHeight = std::uint64_t(screenHeight);
    std::uint64_t yielded = 0;
    bool first = true;
    LzwPixelCount count;
    for (bool more = true; more;) {
        switch (bytes.Next()) {
        case -1:
            if (first)
                return true;
            more = false;
            break;
        case 0x21: // extension: its label, then sub-blocks
            if (bytes.Next() < 0 || !ReadSubBlocks(bytes, [](std::uint8_t) {})) {
                if (first)
                    return true;
                more = false;
            }
            break;
        case 0x2C: { // image
            GifImage image;
            more = ReadImage(bytes, count, image);
            // An image without pixels leaves the whole picture to the
            // background: nothing of it is in the file.
            if (first && (!more || image.pixels == 0 || image.yielded < image.pixels))
                return true;
            first = false;
            canvasWidth = std::max(canvasWidth, image.right);
            canvasHeight = std::max(canvasHeight, image.bottom);
            yielded += std::min(image.yielded, image.pixels);
            break;
        }
        default: // the trailer, or damage of another kind: the decoder's to judge
            more = false;
        }
    }
    if (first)
        return false;
    const std::uint64_t canvas = canvasWidth * canvasHeight;
    return canvas > kCanvasFloorPixels && canvas / kCanvasPixelsPerDataPixel > yielded;
}

} // namespace zentriscal
