/*
 * Resizes a bitmap with libswscale, from one image's pixels straight into the other's, and then
 * makes the result opaque.
 */
#include "picture_scaling.h"

#include "ffmpeg_support.h"
#include "graphics/canvas.h"

#include <cstdint>
#include <new>

namespace zentriscal {

Image ScaledPicture(const Image& picture, int width, int height)
{
    Image scaled;
    scaled.SetSizeUnfilled(width, height);
    // Both sides must get smaller for averaging: 800 x 600 to 400 x 300 uses it, while 400 x 900
    // or an unchanged size uses bicubic.
    const bool shrinking = width < picture.Width() && height < picture.Height();
    const media::ScalerPtr scaler(sws_getContext(picture.Width(), picture.Height(), AV_PIX_FMT_BGRA,
        width, height, AV_PIX_FMT_BGRA, (shrinking ? SWS_AREA : SWS_BICUBIC) | SWS_ACCURATE_RND,
        nullptr, nullptr, nullptr));
    if (!scaler)
        throw std::bad_alloc();
    const std::uint8_t* const from[4] = { reinterpret_cast<const std::uint8_t*>(picture.Bits()) };
    // Rows follow each other without padding, 4 bytes a pixel.
    const int fromStrides[4] = { 4 * picture.Width() };
    std::uint8_t* const to[4] = { reinterpret_cast<std::uint8_t*>(scaled.ScanLine(0)) };
    const int toStrides[4] = { 4 * width };
    sws_scale(scaler.get(), from, fromStrides, 0, picture.Height(), to, toStrides);
    // Sets the opaque bits whatever alpha the scaler wrote, and leaves the colours alone.
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = scaled.ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] |= Canvas::kOpaque;
    }
    return scaled;
}

} // namespace zentriscal
