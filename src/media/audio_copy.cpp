/*
 * Carries the audio packets of one file into another without decoding them. The constructor opens
 * the source and picks a stream, AddStreamTo makes its counterpart in the output, and WriteUntil
 * moves packets up to a given time, holding back the first one that is too late for the next call.
 * WriteRest empties what remains.
 */
#include "audio_copy.h"

#include "allowed_inputs.h"

#include "graphics/exceptions.h"

#include <limits>

namespace zentriscal::media {

AudioCopy::AudioCopy(const std::string& fileName)
{
    AVDictionary* options = AllowedInputOptions();
    // The "file:" prefix keeps a name with a colon in it from being taken for a protocol.
    const int result
        = avformat_open_input(&input_, ("file:" + fileName).c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, which is still the caller's to
    // free.
    av_dict_free(&options);
    if (result < 0 || avformat_find_stream_info(input_, nullptr) < 0)
        throw FileOpenError("Cannot open file " + fileName);
    // Negative when there is no audio; AddStreamTo then returns false and WriteUntil has nothing
    // to do.
    from_ = av_find_best_stream(input_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
}

AudioCopy::~AudioCopy()
{
    if (input_)
        avformat_close_input(&input_);
}

bool AudioCopy::AddStreamTo(AVFormatContext* output)
{
    if (from_ < 0)
        return false;
    const AVCodecParameters* parameters = input_->streams[from_]->codecpar;
    // Anything but 1 counts as no, including the error code for a container that cannot tell.
    if (avformat_query_codec(output->oformat, parameters->codec_id, FF_COMPLIANCE_NORMAL) != 1)
        return false;
    to_ = avformat_new_stream(output, nullptr);
    if (!to_ || avcodec_parameters_copy(to_->codecpar, parameters) < 0)
        throw std::bad_alloc();
    // Tags differ between containers; 0 lets the output's muxer choose its own.
    to_->codecpar->codec_tag = 0;
    // Only a wish: the muxer may change it when the header is written, so WriteUntil rescales to
    // the stream's value at that time.
    to_->time_base = input_->streams[from_]->time_base;
    for (unsigned i = 0; i < input_->nb_streams; ++i) {
        if (int(i) != from_)
            input_->streams[i]->discard = AVDISCARD_ALL;
    }
    return true;
}

int AudioCopy::WriteUntil(AVFormatContext* output, double seconds)
{
    if (!to_)
        return 0;
    const AVStream* from = input_->streams[from_];
    const std::int64_t start = from->start_time == AV_NOPTS_VALUE ? 0 : from->start_time;
    for (;;) {
        if (!hasPending_) {
            if (ended_)
                return 0;
            const int result = av_read_frame(input_, pending_.get());
            if (result == AVERROR_EOF) {
                ended_ = true;
                return 0;
            }
            if (result < 0)
                return result;
            if (pending_->stream_index != from_) {
                av_packet_unref(pending_.get());
                continue;
            }
            hasPending_ = true;
        }
        const std::int64_t time = pending_->dts != AV_NOPTS_VALUE ? pending_->dts : pending_->pts;
        // With a time base of 1/48000 and a start of 0, a packet at 96000 is at 2 s: WriteUntil(2)
        // keeps it pending and WriteUntil(2.5) writes it. A packet without any time is written at
        // once.
        if (time != AV_NOPTS_VALUE && double(time - start) * av_q2d(from->time_base) >= seconds)
            return 0;
        if (pending_->pts != AV_NOPTS_VALUE)
            pending_->pts -= start;
        if (pending_->dts != AV_NOPTS_VALUE)
            pending_->dts -= start;
        av_packet_rescale_ts(pending_.get(), from->time_base, to_->time_base);
        pending_->stream_index = to_->index;
        pending_->pos = -1;
        // Cleared before the write, which takes over the packet's data and leaves it blank even on
        // failure.
        hasPending_ = false;
        const int result = av_interleaved_write_frame(output, pending_.get());
        if (result < 0)
            return result;
    }
}

int AudioCopy::WriteRest(AVFormatContext* output)
{
    return WriteUntil(output, std::numeric_limits<double>::infinity());
}

} // namespace zentriscal::media
