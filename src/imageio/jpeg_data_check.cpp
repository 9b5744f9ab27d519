// Whether a JPEG file holds less coded data than its picture needs: the
// decoder paints what is missing grey and reports success.

#include "file_end_check.h"

#include "byte_reader.h"

#include <algorithm>
#include <cstdint>

namespace zentriscal {

namespace {

// What the frame header (SOFn) says.
struct Frame
{
    std::int64_t units = 0; // MCUs: every one is coded in at least one bit
    bool huffman = false; // arithmetic coding can spend less than a bit
};

// Reads a frame header's fields after its length.
bool ReadFrame(ByteReader& bytes, int marker, int length, Frame& frame)
{
    std::uint8_t header[6 + 3 * 255];
    const int size = std::min<int>(length - 2, int(sizeof header));
    for (int i = 0; i < size; ++i) {
        const int b = bytes.Next();
        if (b < 0)
            return false;
        header[i] = std::uint8_t(b);
    }
    if (!bytes.Skip(length - 2 - size))
        return false;
    if (size < 6)
        return true;
    const int height = header[1] << 8 | header[2];
    const int width = header[3] << 8 | header[4];
    const int components = std::min<int>(header[5], (size - 6) / 3);
    int maxH = 1;
    int maxV = 1;
    for (int c = 0; c < components; ++c) {
        maxH = std::max(maxH, header[6 + 3 * c + 1] >> 4);
        maxV = std::max(maxV, header[6 + 3 * c + 1] & 15);
    }
    const std::int64_t across = (width + 8 * maxH - 1) / (8 * maxH);
    const std::int64_t down = (height + 8 * maxV - 1) / (8 * maxV);
    frame.units = across * down;
    // SOF0-SOF3 and SOF5-SOF7 are Huffman coded, SOF9-SOF11 and
    // SOF13-SOF15 arithmetic coded.
    frame.huffman = marker <= 0xC7;
    return true;
}

} // namespace

// After the start-of-image marker: the segments by their lengths, and the
// coded data between them, up to the end-of-image marker, which must be
// reached. A Huffman coded picture needs at least one bit for every MCU.
bool JpegEndsEarly(ByteReader& bytes)
{
    Frame frame;
    std::int64_t coded = 0; // bytes outside segments: the scans' coded data
    for (;;) {
        // Coded data, and anything else between segments, runs up to the
        // next marker: FF, then a byte that is no fill (FF), no stuffed zero
        // and no restart marker.
        int b = bytes.Next();
        if (b < 0)
            return true;
        if (b != 0xFF) {
            ++coded;
            continue;
        }
        do
            b = bytes.Next();
        while (b == 0xFF);
        if (b < 0)
            return true;
        if (b == 0xD9) // end of image
            return frame.huffman && coded * 8 < frame.units;
        if (b == 0x00 || b == 0x01 || (b >= 0xD0 && b <= 0xD8)) {
            coded += 2;
            continue; // a marker without a length
        }
        const int high = bytes.Next();
        const int low = bytes.Next();
        if (low < 0)
            return true;
        const int length = (high << 8) | low;
        const bool startOfFrame = b >= 0xC0 && b <= 0xCF && b != 0xC4 && b != 0xC8 && b != 0xCC;
        if (length < 2) {
            // The decoder skips nothing for such a segment and reads on to
            // the next marker (a frame header it refuses): so does the walk.
            if (startOfFrame)
                return false; // damage of another kind: the decoder's to judge
            continue;
        }
        if (startOfFrame ? !ReadFrame(bytes, b, length, frame) : !bytes.Skip(length - 2))
            return true;
    }
}

} // namespace zentriscal
