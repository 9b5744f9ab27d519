#pragma once

// Where the bytes of a video come from, as FFmpeg's demuxers read them: an
// open descriptor (a file, or standard input) or bytes in memory. Private to
// src/media.

#include "ffmpeg_support.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zentriscal::media {

class VideoInput
{
public:
    // Reads the descriptor, closing it at the end when owned. A descriptor
    // that cannot seek (a pipe) is read once from where it stands, after
    // alreadyRead: its bytes that were read from it before.
    VideoInput(int fd, bool owned, std::string alreadyRead = {});
    // Reads the bytes, which must outlive this.
    VideoInput(const std::uint8_t* data, std::size_t size);
    ~VideoInput();
    VideoInput(const VideoInput&) = delete;
    VideoInput& operator=(const VideoInput&) = delete;

    // Up to count bytes from the start, before the demuxer reads them; a
    // pipe's bytes (from alreadyRead on) are kept and handed to the demuxer
    // afterwards.
    std::string Peek(std::size_t count);

    // The context that FFmpeg reads through; reads fail with AVERROR_EXIT
    // once stopped is set.
    AVIOContext* Context(const std::atomic<bool>& stopped);

private:
    static int ReadPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t SeekTo(void* opaque, std::int64_t offset, int whence);
    int Read(std::uint8_t* buffer, int size);
    std::int64_t Seek(std::int64_t offset, int whence);
    int ReadDescriptor(std::uint8_t* buffer, int size);

    int fd_ = -1;
    bool owned_ = false;
    bool seekable_ = false;
    bool memory_ = false;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::int64_t position_ = 0; // memory input
    std::string kept_; // bytes of a pipe peeked at, not yet read
    std::size_t keptRead_ = 0;
    const std::atomic<bool>* stopped_ = nullptr;
    AVIOContext* context_ = nullptr;
};

} // namespace zentriscal::media
