#pragma once

#include "engine/frame_io.h"
#include "graphics/image.h"
#include "stream_file.h"

#include <cstdint>
#include <vector>

namespace zentriscal {
class BandPool;
}

namespace zentriscal::tools {

// Frames as a YUV4MPEG2 stream, the plain video format that ffmpeg and
// other video tools read from a pipe:
//
//     YUV4MPEG2 W<width> H<height> F<num>:<den> Ip A1:1 C420jpeg XYSCSS=420JPEG
//     XCOLORRANGE=LIMITED\n FRAME\n <Y plane> <Cb plane> <Cr plane> FRAME\n ...
//
// Each plane is row after row from the top, one byte a sample: Y at full
// size, Cb and Cr at half size both ways (rounded up), each the mean of a
// block of up to 2 x 2 pixels with its sample in the block's middle (4:2:0
// with JPEG siting). Colours are converted with the BT.601 matrix into the
// limited ("studio") range: Y from 16 (black) to 235 (white), Cb and Cr from
// 16 to 240 around 128 (grey). A frame is written whole or the writing
// fails (a stream that was stopped between frames ends on a whole frame).
class Y4mWriter
{
public:
    // Writes the stream's header. width and height at least 1.
    Y4mWriter(StreamFile& file, int width, int height, FrameRate rate);

    // Writes one frame of the stream's size, converting its rows on
    // `threads` threads a chunk at a time.
    void WriteFrame(const Image& frame, int threads);

    // The same in two halves, for frames converted ahead on other threads:
    // a frame's planes as they follow its "FRAME" line, and their writing.
    static std::size_t PlaneBytes(int width, int height);
    static void ConvertFrame(const Image& frame, std::uint8_t* planes);
    // The same with the rows shared among the pool's threads.
    static void ConvertFrame(const Image& frame, std::uint8_t* planes, BandPool& pool);
    // Pixel rows 2 * pair and 2 * pair + 1 of a frame of width x height
    // converted into their place in the frame's planes: the two luma rows
    // and the chroma row they make. lower is upper where the frame ends on
    // that row. For a frame converted as it is painted, rows at a time.
    static void ConvertRowPair(const std::uint32_t* upper, const std::uint32_t* lower, int width,
        int height, int pair, std::uint8_t* planes);
    void WriteConverted(const std::uint8_t* planes);

private:
    // Rows 2 * pair and the one below it (if any) of frame: ConvertRowPair.
    static void ConvertPairOf(const Image& frame, int pair, std::uint8_t* planes);
    void WriteFrameLine();
    template <class ConvertRow>
    void WritePlane(int rows, int rowBytes, int threads, const ConvertRow& convert);

    StreamFile& file_;
    int width_;
    int height_;
    std::vector<std::uint8_t> chunk_;
};

} // namespace zentriscal::tools
