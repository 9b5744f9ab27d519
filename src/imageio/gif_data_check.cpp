// Whether a GIF file's first image holds fewer pixels than its size: the
// decoder paints what is missing with the background and reports success.

#include "file_end_check.h"

#include "byte_reader.h"

#include <array>
#include <cstdint>

namespace zentriscal {

namespace {

// Counts the pixels that GIF's LZW data yields, without making them: only
// the length of every table entry is kept.
class LzwPixelCount
{
public:
    // A minimum code size outside 2..8 makes the count stop at once.
    explicit LzwPixelCount(int minCodeSize)
        : minCodeSize_(minCodeSize)
        , clear_(1 << (minCodeSize & 15))
        , ended_(minCodeSize < 2 || minCodeSize > 8)
    {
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

    const int minCodeSize_;
    const int clear_;
    bool ended_;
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

} // namespace

// After the six-byte signature ("GIF87a", "GIF89a"): the screen descriptor,
// then blocks up to the first image, which must have pixels, and whose data
// must end with its terminator and yield at least a pixel for each of them.
bool GifEndsEarly(ByteReader& bytes)
{
    if (!bytes.Skip(4))
        return true;
    const int screenFlags = bytes.Next();
    if (screenFlags < 0 || !bytes.Skip(2 + ColourTableSize(screenFlags)))
        return true;
    for (;;) {
        switch (bytes.Next()) {
        case -1:
            return true;
        case 0x21: // extension: its label, then sub-blocks
            if (bytes.Next() < 0 || !ReadSubBlocks(bytes, [](std::uint8_t) {}))
                return true;
            break;
        case 0x2C: { // image: position, size, flags, colours, code size, data
            if (!bytes.Skip(4))
                return true;
            const int width = Read16(bytes);
            const int height = Read16(bytes);
            const int flags = bytes.Next();
            if (height < 0 || flags < 0 || !bytes.Skip(ColourTableSize(flags)))
                return true;
            const int minCodeSize = bytes.Next();
            if (minCodeSize < 0)
                return true;
            LzwPixelCount count(minCodeSize);
            if (!ReadSubBlocks(bytes, [&count](std::uint8_t b) { count.Feed(b); }))
                return true;
            // An image without pixels leaves the whole picture to the
            // background: nothing of it is in the file.
            const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
            return pixels == 0 || count.Pixels() < pixels;
        }
        default: // the trailer, or damage of another kind: the decoder's to judge
            return false;
        }
    }
}

} // namespace zentriscal
