#include "file_end_check.h"

#include <QIODevice>

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace zentriscal {

namespace {

// The device's bytes front to back through a buffer of its own.
class ByteReader
{
public:
    explicit ByteReader(QIODevice& device)
        : device_(&device)
    { }

    // The next byte, or -1 at the end of the data.
    int Next()
    {
        if (pos_ == end_ && !Refill())
            return -1;
        return buffer_[pos_++];
    }

    // Passes over n bytes; false when the data ends first.
    bool Skip(std::int64_t n)
    {
        const std::int64_t held = std::int64_t(end_ - pos_);
        if (n <= held) {
            pos_ += std::size_t(n);
            return true;
        }
        pos_ = end_;
        n -= held;
        return device_->skip(n) == n;
    }

private:
    bool Refill()
    {
        const qint64 got
            = device_->read(reinterpret_cast<char*>(buffer_.data()), qint64(buffer_.size()));
        pos_ = 0;
        end_ = got > 0 ? std::size_t(got) : 0;
        return end_ > 0;
    }

    QIODevice* device_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(64 * 1024);
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// After the start-of-image marker: segments and coded data until the
// end-of-image marker.
bool JpegEndsEarly(ByteReader& bytes)
{
    for (;;) {
        // Coded data, and anything else between segments, runs up to the
        // next marker: FF, then a byte that is no fill (FF), no stuffed zero
        // and no restart marker.
        int b = bytes.Next();
        if (b < 0)
            return true;
        if (b != 0xFF)
            continue;
        do
            b = bytes.Next();
        while (b == 0xFF);
        if (b < 0)
            return true;
        if (b == 0xD9)
            return false; // end of image
        if (b == 0x00 || b == 0x01 || (b >= 0xD0 && b <= 0xD8))
            continue; // a marker without a length
        const int high = bytes.Next();
        const int low = bytes.Next();
        if (low < 0)
            return true;
        const int length = (high << 8) | low;
        if (length < 2)
            return false; // damage of another kind: the decoder's to judge
        if (!bytes.Skip(length - 2))
            return true;
    }
}

// Sub-blocks up to their zero-length terminator; false when the data ends
// first.
bool SkipSubBlocks(ByteReader& bytes)
{
    for (;;) {
        const int size = bytes.Next();
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        if (!bytes.Skip(size))
            return false;
    }
}

// The size in bytes of a colour table that the flags byte announces.
int ColourTableSize(int flags)
{
    return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0;
}

// After the six-byte signature ("GIF87a", "GIF89a"): the screen descriptor, then blocks until the
// first image's data has ended.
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
            if (bytes.Next() < 0 || !SkipSubBlocks(bytes))
                return true;
            break;
        case 0x2C: { // image: position and size, flags, colours, code size, data
            if (!bytes.Skip(8))
                return true;
            const int flags = bytes.Next();
            if (flags < 0 || !bytes.Skip(ColourTableSize(flags) + 1))
                return true;
            return !SkipSubBlocks(bytes);
        }
        default: // the trailer, or damage of another kind: the decoder's to judge
            return false;
        }
    }
}

} // namespace

bool EndsBeforeThePicture(QIODevice& device)
{
    if (!device.seek(0))
        return false;
    const QByteArray start = device.peek(6);
    ByteReader bytes(device);
    bool early = false;
    if (start.startsWith("\xFF\xD8"))
        early = bytes.Skip(2) && JpegEndsEarly(bytes);
    else if (start.startsWith("GIF8"))
        early = !bytes.Skip(6) || GifEndsEarly(bytes);
    device.seek(0);
    return early;
}

} // namespace zentriscal
