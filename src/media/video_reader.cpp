#include "video_reader.h"

#include "allowed_inputs.h"
#include "ffmpeg_support.h"
#include "graphics/exceptions.h"
#include "graphics/file_problems.h"
#include "graphics/large_memory.h"
#include "graphics/readable_file.h"
#include "video_input.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace zentriscal {

using namespace media;

namespace {

// Nested files a demuxer asks for (a playlist's entries, external tracks)
// are refused: a video file reads only itself.
int RefuseNestedFile(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// Bytes past each converted row that libswscale may write: more than its
// widest vector block of output pixels (so a row of a multiple of them is
// whole blocks).
constexpr int kConvertedRowPadding = 128;

constexpr char kNotAVideo[] = "it is not a video Zentriscal reads";
constexpr char kNotDecodable[] = "its video is in a format Zentriscal cannot decode";

int Interrupted(void* stopped)
{
    return static_cast<const std::atomic<bool>*>(stopped)->load() ? 1 : 0;
}

// The frame size a YUV4MPEG2 stream header names ("YUV4MPEG2 W<w> H<h> ..."),
// or {-1, -1}. FFmpeg's own check refuses a huge size before it tells it, so
// the header is read here for the size rule's message.
std::pair<std::int64_t, std::int64_t> StreamHeaderSize(const std::string& header)
{
    static constexpr char kMagic[] = "YUV4MPEG2 ";
    if (header.compare(0, sizeof kMagic - 1, kMagic) != 0)
        return { -1, -1 };
    std::int64_t width = -1;
    std::int64_t height = -1;
    std::size_t at = sizeof kMagic - 1;
    while (at < header.size() && header[at] != '\n') {
        const std::size_t end = std::min(header.find_first_of(" \n", at), header.size());
        const char tag = header[at];
        if ((tag == 'W' || tag == 'H') && end - at > 1 && end - at <= 10) {
            std::int64_t value = 0;
            bool digits = true;
            for (std::size_t i = at + 1; i < end; ++i) {
                digits = digits && header[i] >= '0' && header[i] <= '9';
                value = value * 10 + (header[i] - '0');
            }
            if (digits)
                (tag == 'W' ? width : height) = value;
        }
        at = end + 1;
    }
    return { width, height };
}

bool IsFullRange(const AVFrame& frame)
{
    switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

// Makes the converted pixels what a bitmap holds: kOpaque | 0xRRGGBB, with a
// transparent source pixel shown over white, round(c * a / 255 + 255 - a).
void MakeOpaque(Image& bitmap, bool sourceHasAlpha)
{
    const std::size_t count = std::size_t(bitmap.Width()) * std::size_t(bitmap.Height());
    std::uint32_t* pixels = bitmap.ScanLine(0);
    if (!sourceHasAlpha) {
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] |= Canvas::kOpaque;
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = pixels[i];
        const std::uint32_t alpha = pixel >> 24;
        std::uint32_t result = Canvas::kOpaque;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t channel = (pixel >> shift) & 0xFF;
            result |= ((channel * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
        }
        pixels[i] = result;
    }
}

} // namespace

struct VideoReader::Decoding
{
    ~Decoding()
    {
        if (format)
            avformat_close_input(&format);
    }

    std::unique_ptr<VideoInput> input; // outlives the format context
    AVFormatContext* format = nullptr;
    CodecPtr codec;
    ScalerPtr scaler;
    PacketPtr packet = NewPacket();
    FramePtr decoded = NewFrame();
    int video = -1; // the stream read
    int width = 0;
    int height = 0;
    FrameRate rate;
    std::int64_t frameCount = -1;
    std::int64_t containerFrames = 0; // as the container counts them; 0: no count
    std::int64_t framesRead = 0;
    bool hasAudio = false;
    bool demuxed = false; // every packet sent, the decoder told to drain
    // A YUV4MPEG2 stream ends after a whole frame: the end of the last one
    // read, to tell a frame cut short (which the demuxer drops in silence).
    bool stream = false;
    std::int64_t framesEnd = 0;
    std::unique_ptr<Image> first; // decoded on opening, given by the first Next()
    // libswscale's output: BGRA rows padded past their end (Convert).
    struct
    {
        // Mapped for it alone where large: a few page faults, not thousands.
        LargeArray<std::uint8_t> rows;
        std::size_t size = 0;
    } converted;
};

VideoReader::VideoReader(const std::string& fileName)
    : VideoReader(fileName, std::string())
{ }

VideoReader::VideoReader(const std::string& fileName, std::string alreadyRead)
    : name_(fileName == "-" ? "standard input" : fileName)
    , standardInput_(fileName == "-")
    , decoding_(std::make_unique<Decoding>())
{
    if (standardInput_) {
        decoding_->input
            = std::make_unique<VideoInput>(STDIN_FILENO, false, std::move(alreadyRead));
    } else {
        try {
            ReadableFile file(fileName);
            decoding_->input = std::make_unique<VideoInput>(file.Descriptor(), true);
            file.Release();
        } catch (const FileOpenError&) {
            // Missing, no access, a folder, or something that is no regular file.
            const std::string why = ReadProblem(fileName);
            throw FileOpenError(
                CannotOpenMessage(fileName, why.empty() ? "it cannot be read" : why));
        }
    }
    Open();
}

VideoReader::VideoReader(const std::uint8_t* data, std::size_t size, const std::string& name)
    : name_(name)
    , decoding_(std::make_unique<Decoding>())
{
    decoding_->input = std::make_unique<VideoInput>(data, size);
    Open();
}

VideoReader::~VideoReader() = default;

void VideoReader::Open()
{
    QuietLibraries();
    Decoding& d = *decoding_;
    const auto invalid = [&](const std::string& why) { return InvalidPictureError(Message(why)); };
    const auto tooLarge = [&](std::int64_t width, std::int64_t height) {
        return PictureTooLargeError(Message("the video is too large (" + std::to_string(width)
            + " x " + std::to_string(height) + " pixels; the most is "
            + std::to_string(Image::kMaxPixels) + ")"));
    };

    const auto [headerWidth, headerHeight] = StreamHeaderSize(d.input->Peek(256));
    if (headerWidth > 0 && headerHeight > 0 && headerWidth * headerHeight > Image::kMaxPixels)
        throw tooLarge(headerWidth, headerHeight);

    d.format = avformat_alloc_context();
    if (!d.format)
        throw std::bad_alloc();
    d.format->pb = d.input->Context(stopped_);
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    d.format->io_open = &RefuseNestedFile;
    d.format->interrupt_callback = { &Interrupted, &stopped_ };
    const AVInputFormat* stream = headerWidth >= 0 ? av_find_input_format("yuv4mpegpipe") : nullptr;
    AVDictionary* allowed = AllowedInputOptions();
    const int opened = avformat_open_input(&d.format, "", stream, &allowed);
    av_dict_free(&allowed);
    if (opened < 0) {
        // The context is freed on failure; the input keeps its own.
        d.format = nullptr;
        if (stopped_)
            throw FileReadError("Reading video file " + name_ + " was stopped");
        throw invalid(kNotAVideo);
    }
    d.stream = std::strcmp(d.format->iformat->name, "yuv4mpegpipe") == 0;
    d.framesEnd = avio_tell(d.format->pb);
    if (avformat_find_stream_info(d.format, nullptr) < 0)
        Fail(AVERROR_INVALIDDATA);

    const AVCodec* decoder = nullptr;
    d.video = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.video == AVERROR_STREAM_NOT_FOUND)
        throw invalid("it holds no video");
    if (d.video < 0 || !decoder)
        throw invalid(kNotDecodable);
    d.hasAudio = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    for (unsigned i = 0; i < d.format->nb_streams; ++i) {
        if (int(i) != d.video)
            d.format->streams[i]->discard = AVDISCARD_ALL;
    }

    const AVStream& video = *d.format->streams[d.video];
    const AVCodecParameters& parameters = *video.codecpar;
    if (std::int64_t(parameters.width) * parameters.height > Image::kMaxPixels)
        throw tooLarge(parameters.width, parameters.height);

    d.codec.reset(avcodec_alloc_context3(decoder));
    if (!d.codec)
        throw std::bad_alloc();
    if (avcodec_parameters_to_context(d.codec.get(), &parameters) < 0)
        throw invalid(kNotDecodable);
    d.codec->max_pixels = Image::kMaxPixels;
    // One decoding thread: frames and failures come the same way on any
    // machine, and the cores are left to the kaleidoscope.
    d.codec->thread_count = 1;
    AVDictionary* decoderOptions = AllowedDecoderOptions();
    const int decoderOpened = avcodec_open2(d.codec.get(), decoder, &decoderOptions);
    av_dict_free(&decoderOptions);
    if (decoderOpened < 0)
        throw invalid(kNotDecodable);

    const AVRational rate = av_guess_frame_rate(d.format, d.format->streams[d.video], nullptr);
    if (rate.num > 0 && rate.den > 0)
        d.rate = { rate.num, rate.den };
    d.containerFrames = std::max<std::int64_t>(video.nb_frames, 0);
    if (d.containerFrames > 0) {
        d.frameCount = d.containerFrames;
    } else {
        const AVRational perFrame = av_inv_q(AVRational { d.rate.numerator, d.rate.denominator });
        if (video.duration > 0)
            d.frameCount = av_rescale_q(video.duration, video.time_base, perFrame);
        else if (d.format->duration > 0)
            d.frameCount = av_rescale_q(d.format->duration, AV_TIME_BASE_Q, perFrame);
    }

    if (!DecodeFrame())
        throw invalid("it holds no frames");
    const AVFrame& frame = *d.decoded;
    if (std::int64_t(frame.width) * frame.height > Image::kMaxPixels)
        throw tooLarge(frame.width, frame.height);
    d.width = frame.width;
    d.height = frame.height;
    d.first = std::make_unique<Image>();
    Convert(*d.first);
}

std::string VideoReader::Message(const std::string& cause) const
{
    return standardInput_ ? "Cannot read standard input: " + cause
                          : CannotOpenMessage(name_, cause);
}

void VideoReader::Fail(int error) const
{
    if (stopped_ || error == AVERROR_EXIT)
        throw FileReadError("Reading video file " + name_ + " was stopped");
    // FFmpeg's libraries answer ENOMEM when a file's own sizes ask for more
    // than they allocate at once (a hostile atom, a claimed length beyond
    // the file): that is the file's fault, not the machine's. The frames'
    // memory is the program's own and bounded by the picture size rule.
    throw FileReadError(Message("it is damaged or cut short"));
}

bool VideoReader::DecodeFrame()
{
    Decoding& d = *decoding_;
    for (;;) {
        int result = avcodec_receive_frame(d.codec.get(), d.decoded.get());
        if (result == 0) {
            if (d.decoded->decode_error_flags != 0 || (d.decoded->flags & AV_FRAME_FLAG_CORRUPT))
                Fail(AVERROR_INVALIDDATA);
            if (d.decoded->width <= 0 || d.decoded->height <= 0)
                Fail(AVERROR_INVALIDDATA);
            ++d.framesRead;
            return true;
        }
        if (result == AVERROR_EOF || (result == AVERROR(EAGAIN) && d.demuxed)) {
            if (d.framesRead < d.containerFrames)
                Fail(AVERROR_INVALIDDATA);
            return false;
        }
        if (result != AVERROR(EAGAIN))
            Fail(result);

        result = av_read_frame(d.format, d.packet.get());
        if (result == AVERROR_EOF) {
            if (d.stream && avio_tell(d.format->pb) > d.framesEnd)
                Fail(AVERROR_INVALIDDATA);
            d.demuxed = true;
            result = avcodec_send_packet(d.codec.get(), nullptr);
            if (result < 0 && result != AVERROR_EOF)
                Fail(result);
            continue;
        }
        if (result < 0)
            Fail(result);
        if (d.packet->stream_index == d.video) {
            if (d.packet->pos >= 0)
                d.framesEnd = d.packet->pos + d.packet->size;
            const bool corrupt = (d.packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
            result = corrupt ? AVERROR_INVALIDDATA
                             : avcodec_send_packet(d.codec.get(), d.packet.get());
        }
        av_packet_unref(d.packet.get());
        if (result < 0)
            Fail(result);
    }
}

void VideoReader::Convert(Image& bitmap)
{
    Decoding& d = *decoding_;
    const AVFrame& frame = *d.decoded;
    const auto format = AVPixelFormat(frame.format);
    d.scaler.reset(sws_getCachedContext(d.scaler.release(), frame.width, frame.height, format,
        d.width, d.height, AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_FULL_CHR_H_INT, nullptr, nullptr,
        nullptr));
    if (!d.scaler)
        throw InvalidPictureError(Message(kNotDecodable));
    sws_setColorspaceDetails(d.scaler.get(), sws_getCoefficients(frame.colorspace),
        IsFullRange(frame) ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    if (bitmap.Width() != d.width || bitmap.Height() != d.height)
        bitmap.SetSizeUnfilled(d.width, d.height);
    // libswscale writes its output rows in whole vector blocks, past the
    // end of a row whose width is no multiple of the block (a frame 1 or 40
    // pixels wide): it converts into rows padded for that, and the bitmap,
    // which has no padding, takes each row's pixels from there. A row of
    // whole blocks goes straight into the bitmap.
    const int rowBytes = 4 * d.width;
    if (rowBytes % kConvertedRowPadding == 0) {
        std::uint8_t* planes[4] = { reinterpret_cast<std::uint8_t*>(bitmap.ScanLine(0)) };
        const int strides[4] = { rowBytes };
        sws_scale(d.scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    } else {
        const int stride = (rowBytes + kConvertedRowPadding + 63) / 64 * 64;
        const std::size_t bytes = std::size_t(stride) * std::size_t(d.height + 1);
        if (d.converted.size < bytes) {
            d.converted.rows.reset();
            d.converted.rows = AllocateLarge<std::uint8_t>(bytes);
            d.converted.size = bytes;
        }
        std::uint8_t* planes[4] = { d.converted.rows.get() };
        const int strides[4] = { stride };
        sws_scale(d.scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
        for (int y = 0; y < d.height; ++y) {
            const std::uint8_t* row = d.converted.rows.get() + std::size_t(y) * std::size_t(stride);
            std::memcpy(bitmap.ScanLine(y), row, std::size_t(rowBytes));
        }
    }
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
    MakeOpaque(bitmap, description && (description->flags & AV_PIX_FMT_FLAG_ALPHA));
    av_frame_unref(d.decoded.get());
}

bool VideoReader::Next(Image& frame)
{
    Decoding& d = *decoding_;
    if (stopped_)
        Fail(AVERROR_EXIT);
    if (d.first) {
        if (frame.Width() != d.width || frame.Height() != d.height)
            frame.SetSizeUnfilled(d.width, d.height);
        std::copy(d.first->Bits(), d.first->Bits() + std::size_t(d.width) * std::size_t(d.height),
            frame.ScanLine(0));
        d.first.reset();
        return true;
    }
    if (!DecodeFrame())
        return false;
    Convert(frame);
    return true;
}

int VideoReader::Width() const
{
    return decoding_->width;
}

int VideoReader::Height() const
{
    return decoding_->height;
}

FrameRate VideoReader::Rate() const
{
    return decoding_->rate;
}

std::int64_t VideoReader::FrameCount() const
{
    return decoding_->frameCount;
}

bool VideoReader::HasAudio() const
{
    return decoding_->hasAudio;
}

} // namespace zentriscal
