#pragma once

#include "canvas.h"
#include "image.h"

namespace zentriscal {

// Shrinking a picture by averaging: each pixel of the smaller picture is the
// mean colour of the block of source pixels it stands for. Target pixel tx
// of a target w pixels wide stands for the source columns
//
//     floor(tx * W / w)  up to, not including,  floor((tx + 1) * W / w)
//
// (W the source width), and rows likewise, so the blocks tile the source
// exactly and none is empty while w <= W. Channels are averaged on their
// own, rounded to nearest.
//
//     source 5 px  | 0 | 1 | 2 | 3 | 4 |
//     target 2 px  |   0   |     1     |     blocks of 2 and 3 pixels

// Fills area of target (clipped to it) from source. target must be no
// larger than source in either direction.
void ShrinkByAveraging(const Image& source, Image& target, const PixelRect& area);

// The block of target pixels that depends on the source pixels in changed
// (clipped to the source), for a source of sourceWidth x sourceHeight shown
// as targetWidth x targetHeight. Empty when changed holds no source pixel.
PixelRect ShrunkArea(
    const PixelRect& changed, int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

} // namespace zentriscal
