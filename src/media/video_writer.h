#pragma once

#include "engine/frame_io.h"

#include <memory>
#include <string>

namespace zentriscal {

// Frames written as a video file through FFmpeg's libraries, in the format
// that the name's extension (any letter case) names:
//   .mp4   H.264 (libx264, CRF 18), 4:2:0, its index at the front
//          (+faststart) so that browsers and phones play it while it loads.
//          H.264 in 4:2:0 needs an even width and height: an odd one is
//          padded by one column on the right or one row at the bottom,
//          repeating the last, so a 641 x 361 video is stored 642 x 362.
//   .webm  VP9 (libvpx-vp9, constant quality 32), 4:2:0, any size.
//   .gif   one palette of 256 colours made from all frames, Sierra-2-4A
//          dithering (gif_palette.h), looping forever.
//   .webp  animated WebP (libwebp, quality 90), looping forever.
// YUV is the BT.601 matrix in the limited range, marked so in the file.
//
// The file is written the program's one safe way (safe_file_write.h): into a
// new file beside the target, renamed over it by Finish(); Abort(), a
// failure or the writer's end before Finish() removes it, and an existing
// file of the name stays as it was.
//
// Failures, each naming the file:
//   InvalidPictureError  "Cannot write video file <name>: its extension is none
//                    of .mp4, .webm, .gif, .webp"
//   FileCreateError    "Cannot create file <name>"
//   FileWriteError      "Cannot write video file <name>: <why>", the encoder's
//                    or the muxer's reason in FFmpeg's words (a size the
//                    format cannot hold, a full disk)
class VideoWriter final : public FrameSink
{
public:
    // Whether the name's extension is one this writer writes.
    static bool Writes(const std::string& fileName);

    // Starts the file for frames of this size (at least 1 x 1) at this rate.
    // With audioFrom, the audio stream of that video file is copied as it
    // is, when the output's container can hold it (AAC goes into .mp4; none
    // goes into .gif or .webp).
    VideoWriter(const std::string& fileName, int width, int height, FrameRate rate,
        const std::string& audioFrom = {});
    ~VideoWriter() override;
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Throws InvalidOperationError for a frame of another size, or after
    // Finish() or Abort().
    void Write(const Image& frame) override;
    void Finish() override;
    void Abort() noexcept override;

    // Whether an audio stream is being copied.
    bool CopiesAudio() const;

private:
    struct Encoding;
    std::unique_ptr<Encoding> encoding_; // null once finished or aborted
};

} // namespace zentriscal
