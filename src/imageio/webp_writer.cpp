#include "webp_writer.h"

#include "graphics/exceptions.h"

#include <webp/encode.h>

#include <exception>

namespace zentriscal {

namespace {

constexpr float kLossyQuality = 92;
// Method 2 of 0 (fastest) to 6: within a few per cent of the size of the default 4
// in a good deal less time (bench/README.md).
constexpr int kLossyMethod = 2;
// Lossless effort, 0 (fastest) to 9 (smallest; libwebp defaults to 6): level 1
// comes within a few per cent of level 2 in less time, where level 0 grows 14 %.
constexpr int kLosslessLevel = 1;

// libwebp's picture, freed however the encoding ends.
class WebpPicture
{
public:
    WebpPicture()
    {
        if (!WebPPictureInit(&picture_))
            throw FileWriteError("Stream write error");
    }
    ~WebpPicture() { WebPPictureFree(&picture_); }
    WebpPicture(const WebpPicture&) = delete;
    WebpPicture& operator=(const WebpPicture&) = delete;

    WebPPicture* operator->() { return &picture_; }
    WebPPicture* Get() { return &picture_; }

private:
    WebPPicture picture_ {};
};

// The encoder's output, passed on to the sink as it comes: an exception of
// the sink is kept and the encoding told to stop, then thrown after it.
struct SinkWriter
{
    const ByteSink* sink;
    std::exception_ptr failure;

    static int Write(const std::uint8_t* data, std::size_t size, const WebPPicture* picture)
    {
        auto* self = static_cast<SinkWriter*>(picture->custom_ptr);
        try {
            (*self->sink)(data, size);
            return 1;
        } catch (...) {
            self->failure = std::current_exception();
            return 0;
        }
    }
};

} // namespace

void WriteWebp(const Image& bitmap, const ByteSink& sink, bool lossless, bool threads)
{
    WebPConfig config;
    if (!WebPConfigInit(&config))
        throw FileWriteError("Stream write error");
    if (lossless) {
        WebPConfigLosslessPreset(&config, kLosslessLevel);
    } else {
        config.quality = kLossyQuality;
        config.method = kLossyMethod;
    }
    config.thread_level = threads ? 1 : 0;

    WebpPicture picture;
    picture->width = bitmap.Width();
    picture->height = bitmap.Height();
    // Lossless encodes ARGB; lossy is converted straight to YUV on import.
    picture->use_argb = lossless ? 1 : 0;
    // The bitmap's 0xAARRGGBB pixels lie in memory as B, G, R, A bytes; the
    // alpha byte is ignored.
    if (!WebPPictureImportBGRX(picture.Get(), reinterpret_cast<const std::uint8_t*>(bitmap.Bits()),
            bitmap.Width() * 4))
        throw PictureTooLargeError("Out of system resources");

    SinkWriter writer { &sink, nullptr };
    picture->writer = &SinkWriter::Write;
    picture->custom_ptr = &writer;
    const bool encoded = WebPEncode(&config, picture.Get()) != 0;
    if (writer.failure)
        std::rethrow_exception(writer.failure);
    if (!encoded) {
        if (picture->error_code == VP8_ENC_ERROR_OUT_OF_MEMORY)
            throw PictureTooLargeError("Out of system resources");
        throw FileWriteError("Stream write error");
    }
}

} // namespace zentriscal
