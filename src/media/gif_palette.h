#pragma once

// The frames of a GIF animation mapped to one palette of 256 colours made
// from all of them: libavfilter's palettegen counts the colours of every
// frame as it comes (the frames meanwhile kept in a temporary file, not in
// memory), then paletteuse maps each frame to the palette with
// Sierra-2-4A error diffusion. Private to src/media.

#include "ffmpeg_support.h"
#include "graphics/image.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace zentriscal::media {

class GifPalette
{
public:
    // Frames of this size; name is the video file's, for messages.
    GifPalette(int width, int height, const std::string& name);
    ~GifPalette();
    GifPalette(const GifPalette&) = delete;
    GifPalette& operator=(const GifPalette&) = delete;

    // Counts the frame's colours and keeps the frame. Throws FileWriteError
    // when the temporary file cannot take it.
    void Add(const Image& frame);

    // Hands every frame kept, in order, mapped to the palette (AV_PIX_FMT_PAL8,
    // pts counting frames from 0) to emit.
    void MapFrames(const std::function<void(AVFrame&)>& emit);

private:
    [[noreturn]] void Failed(const std::string& why) const;
    void Push(AVFilterContext* source, AVFrame* frame) const;

    int width_;
    int height_;
    std::string name_;
    std::FILE* kept_ = nullptr;
    std::int64_t count_ = 0;
    GraphPtr counting_;
    AVFilterContext* countingSource_ = nullptr;
    AVFilterContext* paletteSink_ = nullptr;
};

} // namespace zentriscal::media
