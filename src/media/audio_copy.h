#pragma once

// The audio stream of a video file copied as it is (its packets, not
// decoded) into another file being written, interleaved with its video by
// time. Private to src/media.

#include "ffmpeg_support.h"

#include <string>

namespace zentriscal::media {

class AudioCopy
{
public:
    // Opens the file's best audio stream. Throws FileOpenError "Cannot open
    // file <name>" when the file cannot be read.
    explicit AudioCopy(const std::string& fileName);
    ~AudioCopy();
    AudioCopy(const AudioCopy&) = delete;
    AudioCopy& operator=(const AudioCopy&) = delete;

    // Adds a stream for the audio to output, before its header is written;
    // false when the file has no audio or output's container cannot hold
    // it as it is (AAC in WebM): nothing is copied then.
    bool AddStreamTo(AVFormatContext* output);

    // Writes the audio packets that start before the time, in seconds from
    // the start of the video. Returns FFmpeg's error code, or 0.
    int WriteUntil(AVFormatContext* output, double seconds);
    // Writes the audio that is left.
    int WriteRest(AVFormatContext* output);

private:
    AVFormatContext* input_ = nullptr;
    int from_ = -1; // the stream read
    AVStream* to_ = nullptr; // the stream written
    PacketPtr pending_ = NewPacket(); // read, not yet written
    bool hasPending_ = false;
    bool ended_ = false;
};

} // namespace zentriscal::media
