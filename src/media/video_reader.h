#pragma once

#include "engine/frame_io.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zentriscal {

// The frames of a video, through FFmpeg's libraries: any container and codec
// they read, or a YUV4MPEG2 stream on standard input (the name "-"). The
// first video stream is read; its frames come as bitmaps, converted from the
// decoder's colours by libswscale (YUV by the matrix and range the stream
// names, BT.601 in the limited range where it names none), transparent
// pixels shown over white as for pictures. A frame whose size differs from
// the first is scaled to the first's size.
//
// The file is opened and its first frame decoded when the reader is made, so
// a file that holds no frame fails there. Failures say "Cannot open file
// <name>: <cause>" as a picture's do ("Cannot read standard input: <cause>"
// for "-"), with these causes:
//   FileOpenError      it does not exist / it is a folder / permission denied /
//                    it cannot be read (anything else that is no regular file)
//   InvalidPictureError  it is not a video Zentriscal reads: no allowed demuxer
//                    knows it (allowed_inputs.h: the containers --help names)
//   InvalidPictureError  it holds no video / it holds no frames
//   InvalidPictureError  its video is in a format Zentriscal cannot decode
//   PictureTooLargeError  the video is too large (W x H pixels; the most is
//                    268435456): the picture size rule, from the header
//                    before any frame memory is taken
//   FileReadError       it is damaged or cut short: the demuxer or the decoder
//                    fails, or fewer frames come than the container counts
// and after Stop() FileReadError "Reading video file <name> was stopped".
// A file only reads itself: references to other files or addresses inside
// it (playlists, external tracks) are refused.
class VideoReader final : public FrameSource
{
public:
    explicit VideoReader(const std::string& fileName);
    // Reads standard input (the name "-"), whose first bytes, alreadyRead,
    // were read from it before (to tell a video from a picture).
    VideoReader(const std::string& fileName, std::string alreadyRead);
    // Reads video file bytes held in memory, which must outlive the reader;
    // name stands for them in messages.
    VideoReader(const std::uint8_t* data, std::size_t size, const std::string& name);
    ~VideoReader() override;
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    int Width() const override;
    int Height() const override;
    FrameRate Rate() const override;
    std::int64_t FrameCount() const override;
    bool Next(Image& frame) override;

    // Whether the file also holds an audio stream.
    bool HasAudio() const;

    // Makes a read that is waiting for data (standard input) or under way,
    // on another thread, end with the "was stopped" failure. Safe from any
    // thread while the reader lives.
    void Stop() { stopped_ = true; }

private:
    struct Decoding;
    void Open();
    // Decodes the next frame into the decoding's frame; false after the last.
    bool DecodeFrame();
    // Converts the decoded frame into the bitmap.
    void Convert(Image& bitmap);
    [[noreturn]] void Fail(int error) const;
    // A failure's message: "Cannot open file <name>: <cause>", or for
    // standard input "Cannot read standard input: <cause>".
    std::string Message(const std::string& cause) const;

    std::string name_;
    bool standardInput_ = false;
    std::atomic<bool> stopped_ { false };
    std::unique_ptr<Decoding> decoding_;
};

} // namespace zentriscal
