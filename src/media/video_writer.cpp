/*
 * Encodes bitmaps of one size into a video file through FFmpeg, with an audio stream copied from
 * another file if asked. The constructor sets up encoder, streams, scaler or palette and output
 * file, and writes the container header, so Write has only pictures to convert and encode. Formats
 * with a palette differ: Write just collects the frames, and Finish encodes them. Finish then
 * drains the encoder, adds the remaining audio, ends the container and commits the file, in that
 * order. All state sits in encoding_, and once that is null, Write and Finish throw.
 */
#include "video_writer.h"

#include "audio_copy.h"
#include "ffmpeg_support.h"
#include "gif_palette.h"
#include "graphics/exceptions.h"
#include "graphics/safe_file_write.h"
#include "video_formats.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>
#include <optional>

namespace zentriscal {

using namespace media;

namespace {

const VideoFileFormat* FormatOf(const std::string& fileName)
{
    return FindVideoFileFormat(ExtensionOf(fileName));
}

// Turns "a=1:b=2" into a dictionary of two entries; empty text gives null, which FFmpeg takes as
// no options. The caller frees the result, also after an FFmpeg open call, which leaves the
// entries it did not use in it.
AVDictionary* OptionsOf(const char* text)
{
    AVDictionary* options = nullptr;
    if (*text)
        av_dict_parse_string(&options, text, "=", ":", 0);
    return options;
}

} // namespace

// The destructor's body runs before the members are destroyed, so the muxer is ended and closed
// while the safe writer's file still exists.
struct VideoWriter::Encoding
{
    ~Encoding()
    {
        if (output) {
            // A muxer may hold a packet until its trailer (FFmpeg's GIF muxer
            // frees its last frame only there): an export that failed or was
            // stopped still ends the file, which is thrown away anyway.
            if (headerWritten && !trailerWritten)
                av_write_trailer(output);
            // avformat_free_context does not close pb, so it is closed first.
            if (output->pb)
                avio_closep(&output->pb);
            avformat_free_context(output);
        }
    }

    // Running out of memory stays std::bad_alloc, so that it is not reported as a problem with the
    // file.
    [[noreturn]] void Failed(int error) const
    {
        if (error == AVERROR(ENOMEM))
            throw std::bad_alloc();
        throw FileWriteError("Cannot write video file " + name + ": " + ErrorText(error));
    }

    // Sends the frame (nullptr: the end) to the encoder and writes the
    // packets it gives, with the audio that goes before each.
    void Encode(AVFrame* frame)
    {
        int result = avcodec_send_frame(codec.get(), frame);
        if (result < 0)
            Failed(result);
        // One frame may give no packet or several. Taking them until EAGAIN (more input wanted) or
        // EOF (drained) leaves the encoder ready for the next frame.
        for (;;) {
            result = avcodec_receive_packet(codec.get(), packet.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return;
            if (result < 0)
                Failed(result);
            // The muxer may change the stream's time base when the header is written. At 25 frames
            // a second, timestamp 50 in units of 1/25 becomes 25600 where the stream counts in
            // 1/12800.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Audio is placed by decoding time, in seconds (25600 / 12800 = 2.0), as that is the
            // order in which packets are interleaved.
            if (audio && packet->dts != AV_NOPTS_VALUE) {
                result = audio->WriteUntil(output, double(packet->dts) * av_q2d(stream->time_base));
                if (result < 0)
                    Failed(result);
            }
            // This takes over the packet's reference and leaves it blank, so the packet can be
            // reused without an unref.
            result = av_interleaved_write_frame(output, packet.get());
            if (result < 0)
                Failed(result);
        }
    }

    std::string name;
    const VideoFileFormat* format = nullptr;
    int width = 0; // of the frames written
    int height = 0;
    std::optional<SafeFileWrite> file;
    AVFormatContext* output = nullptr;
    CodecPtr codec;
    AVStream* stream = nullptr;
    ScalerPtr scaler;
    FramePtr picture = NewFrame(); // the encoder's input
    PacketPtr packet = NewPacket();
    std::unique_ptr<GifPalette> palette;
    std::unique_ptr<AudioCopy> audio;
    // The next frame's timestamp, in ticks of the codec's time base.
    std::int64_t frames = 0;
    bool headerWritten = false;
    bool trailerWritten = false; // or tried: a failed trailer is not tried again
};

bool VideoWriter::Writes(const std::string& fileName)
{
    return FormatOf(fileName) != nullptr;
}

// If anything here throws, encoding_ is destroyed, and its destructor releases whatever was set up
// so far.
VideoWriter::VideoWriter(const std::string& fileName, int width, int height, FrameRate rate,
    const std::string& audioFrom)
    : encoding_(std::make_unique<Encoding>())
{
    QuietLibraries();
    Encoding& e = *encoding_;
    e.name = fileName;
    e.format = FormatOf(fileName);
    if (!e.format)
        throw InvalidPictureError("Cannot write video file " + fileName
            + ": its extension is none of " + ExtensionList(VideoFileExtensions(), ""));
    if (width < 1 || height < 1 || rate.numerator < 1 || rate.denominator < 1)
        throw InvalidOperationError("Cannot write video file " + fileName + ": no frames of "
            + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    e.width = width;
    e.height = height;
    // H.264 in 4:2:0 takes an even size: an odd one is padded by one.
    const bool even = std::strcmp(e.format->encoder, "libx264") == 0;
    // A width of 641 becomes 642, while 640 stays.
    const int codedWidth = even ? width + (width & 1) : width;
    const int codedHeight = even ? height + (height & 1) : height;

    if (avformat_alloc_output_context2(&e.output, nullptr, e.format->muxer, nullptr) < 0)
        throw std::bad_alloc();
    const AVCodec* encoder = avcodec_find_encoder_by_name(e.format->encoder);
    if (!encoder)
        throw FileWriteError("Cannot write video file " + fileName + ": this FFmpeg has no "
            + e.format->encoder + " encoder");
    e.codec.reset(avcodec_alloc_context3(encoder));
    if (!e.codec)
        throw std::bad_alloc();
    AVCodecContext& codec = *e.codec;
    codec.width = codedWidth;
    codec.height = codedHeight;
    codec.pix_fmt = av_get_pix_fmt(e.format->pixels);
    // One tick is one frame: 30000/1001 frames a second gives ticks of 1001/30000 s.
    codec.time_base = AVRational { rate.denominator, rate.numerator };
    codec.framerate = AVRational { rate.numerator, rate.denominator };
    codec.sample_aspect_ratio = AVRational { 1, 1 };
    codec.thread_count = 0;
    // These tags must agree with the matrix and limited range given to the scaler below, or
    // players would show shifted colours.
    if (codec.pix_fmt == AV_PIX_FMT_YUV420P) {
        codec.color_range = AVCOL_RANGE_MPEG;
        codec.colorspace = AVCOL_SPC_SMPTE170M;
        codec.color_primaries = AVCOL_PRI_BT709;
        codec.color_trc = AVCOL_TRC_BT709;
    }
    // Such containers keep the codec's headers in their own header; the encoder must know before
    // it is opened.
    if (e.output->oformat->flags & AVFMT_GLOBALHEADER)
        codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* encoderOptions = OptionsOf(e.format->encoderOptions);
    int result = avcodec_open2(&codec, encoder, &encoderOptions);
    av_dict_free(&encoderOptions);
    if (result < 0)
        e.Failed(result);

    e.stream = avformat_new_stream(e.output, nullptr);
    if (!e.stream || avcodec_parameters_from_context(e.stream->codecpar, &codec) < 0)
        throw std::bad_alloc();
    e.stream->time_base = codec.time_base;
    e.stream->avg_frame_rate = codec.framerate;
    // Streams can be added only before the header is written. Without a stream to copy, audio is
    // null again and CopiesAudio says false.
    if (!audioFrom.empty()) {
        e.audio = std::make_unique<AudioCopy>(audioFrom);
        if (!e.audio->AddStreamTo(e.output))
            e.audio.reset();
    }

    e.picture->format = codec.pix_fmt;
    e.picture->width = codedWidth;
    e.picture->height = codedHeight;
    // Palette frames come from GifPalette in frames of their own, so this one needs no buffer
    // then.
    if (codec.pix_fmt != AV_PIX_FMT_PAL8 && av_frame_get_buffer(e.picture.get(), 0) < 0)
        throw std::bad_alloc();
    if (codec.pix_fmt == AV_PIX_FMT_YUV420P) {
        e.scaler.reset(sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height,
            AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
        if (!e.scaler)
            throw std::bad_alloc();
        sws_setColorspaceDetails(e.scaler.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
            sws_getCoefficients(SWS_CS_ITU601), 0, 0, 1 << 16, 1 << 16);
    }
    if (codec.pix_fmt == AV_PIX_FMT_PAL8)
        e.palette = std::make_unique<GifPalette>(width, height, fileName);

    // The muxer writes through a name of the safe writer's open file, so that
    // it can seek in it and read it back (+faststart moves the index).
    e.file.emplace(fileName);
    const std::string path = "file:/proc/self/fd/" + std::to_string(e.file->Descriptor());
    result = avio_open2(&e.output->pb, path.c_str(), AVIO_FLAG_WRITE, nullptr, nullptr);
    if (result < 0)
        e.Failed(result);
    // The context was made without a file name, and +faststart reopens the file by this url. The
    // context frees the string, so it must come from FFmpeg's allocator.
    av_freep(static_cast<void*>(&e.output->url));
    e.output->url = av_strdup(path.c_str());
    AVDictionary* muxerOptions = OptionsOf(e.format->muxerOptions);
    result = avformat_write_header(e.output, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (result < 0)
        e.Failed(result);
    e.headerWritten = true;
}

VideoWriter::~VideoWriter() = default;

bool VideoWriter::CopiesAudio() const
{
    return encoding_ && encoding_->audio;
}

void VideoWriter::Write(const Image& frame)
{
    if (!encoding_)
        throw InvalidOperationError("The video file is already closed");
    Encoding& e = *encoding_;
    // The scaler and the row copies read e.width x e.height pixels, so a smaller frame would be
    // read past its end.
    if (frame.Width() != e.width || frame.Height() != e.height)
        throw InvalidOperationError("Cannot write video file " + e.name + ": a frame of "
            + std::to_string(frame.Width()) + " x " + std::to_string(frame.Height())
            + " pixels among frames of " + std::to_string(e.width) + " x "
            + std::to_string(e.height));
    if (e.palette) {
        e.palette->Add(frame);
        return;
    }
    AVFrame& picture = *e.picture;
    // The encoder may still hold the previous picture's buffer; then this gives a new one, so that
    // a frame waiting to be encoded is not overwritten.
    if (av_frame_make_writable(&picture) < 0)
        throw std::bad_alloc();
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(frame.Bits());
    const int rowBytes = 4 * e.width;
    if (e.scaler) {
        const std::uint8_t* const planes[4] = { pixels };
        const int strides[4] = { rowBytes };
        sws_scale(e.scaler.get(), planes, strides, 0, e.height, picture.data, picture.linesize);
        // Padding for an even size repeats the last luma column and row; the
        // chroma planes already cover it (half the size, rounded up).
        std::uint8_t* luma = picture.data[0];
        const int stride = picture.linesize[0];
        if (picture.width > e.width) {
            for (int y = 0; y < e.height; ++y)
                luma[std::size_t(y) * stride + e.width]
                    = luma[std::size_t(y) * stride + e.width - 1];
        }
        // Runs after the columns, so the copied row brings its padded last pixel along and the
        // corner is filled too.
        if (picture.height > e.height)
            std::memcpy(luma + std::size_t(e.height) * stride,
                luma + std::size_t(e.height - 1) * stride, std::size_t(picture.width));
    } else {
        // Row by row, as FFmpeg may align its rows to more than rowBytes.
        for (int y = 0; y < e.height; ++y)
            std::memcpy(picture.data[0] + std::size_t(y) * picture.linesize[0],
                pixels + std::size_t(y) * rowBytes, std::size_t(rowBytes));
    }
    picture.pts = e.frames++;
    e.Encode(&picture);
}

void VideoWriter::Finish()
{
    if (!encoding_)
        throw InvalidOperationError("The video file is already closed");
    Encoding& e = *encoding_;
    if (e.palette) {
        e.palette->MapFrames([&](AVFrame& mapped) {
            mapped.pts = e.frames++;
            e.Encode(&mapped);
        });
    }
    e.Encode(nullptr);
    if (e.audio) {
        const int result = e.audio->WriteRest(e.output);
        if (result < 0)
            e.Failed(result);
    }
    // Set before the attempt, so that the destructor does not write a second trailer if this one
    // fails.
    e.trailerWritten = true;
    int result = av_write_trailer(e.output);
    if (result < 0)
        e.Failed(result);
    // Closing flushes the last buffered bytes, so its failure must be seen before the file is
    // committed.
    result = avio_closep(&e.output->pb);
    if (result < 0)
        e.Failed(result);
    e.file->Commit();
    encoding_.reset();
}

// Drops everything without Commit. Calling it again, or after Finish, does nothing.
void VideoWriter::Abort() noexcept
{
    encoding_.reset();
}

} // namespace zentriscal
