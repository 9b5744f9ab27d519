#pragma once

// The two ends of the frame pipeline: where frames come from and where they
// go. The window and the batch tool wire a source, the pipeline and a sink
// together; the video files behind them (src/media/) stay out of the engine.
// A frame is a Image of the stream's size, kOpaque | 0xRRGGBB per pixel.

#include "graphics/image.h"

#include <cstdint>

namespace zentriscal {

// Frames a second as a fraction: 30000 / 1001 for NTSC's 29.97.
struct FrameRate
{
    int numerator = 25;
    int denominator = 1;

    double PerSecond() const { return double(numerator) / double(denominator); }
};

// Frames read one after another from the first to the last.
class FrameSource
{
public:
    virtual ~FrameSource() = default;

    // The size of every frame Next() gives.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual FrameRate Rate() const = 0;
    // How many frames there are, as far as the source can tell before they
    // are read (a container's count, or one worked out from its duration);
    // -1 when it cannot tell (a stream).
    virtual std::int64_t FrameCount() const = 0;

    // Puts the next frame into frame, which is given the source's size when
    // it has another one. Returns false after the last frame. Throws the
    // program's exceptions, naming the source, when the data is damaged.
    virtual bool Next(Image& frame) = 0;
};

// Frames written one after another into one file or stream. Nothing shows
// under the final name until Finish() has completed it; a sink abandoned
// before that (Abort(), or destroyed unfinished) leaves nothing behind and
// an existing file of that name as it was.
class FrameSink
{
public:
    virtual ~FrameSink() = default;

    // Adds a frame of the sink's size.
    virtual void Write(const Image& frame) = 0;
    // Completes the file and gives it its name.
    virtual void Finish() = 0;
    // Drops what was written. Never throws.
    virtual void Abort() noexcept = 0;
};

} // namespace zentriscal
