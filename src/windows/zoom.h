#pragma once

#include <string>

namespace zentriscal {

// How large a picture control shows its picture: the zoom is screen pixels
// per picture pixel (1 is actual size). The steps that Zoom In and Zoom Out
// go through run from 1/16 to 16:
//
//   1/16 1/12 1/8 1/6 1/4 1/3 1/2 2/3 | 1 | 3/2 2 3 4 6 8 12 16
//
// A fitted picture may stand at any zoom below 1.

inline constexpr double kSmallestZoom = 1.0 / 16;
inline constexpr double kLargestZoom = 16.0;

// The next step above zoom, or the largest step.
double ZoomInFrom(double zoom);
// The next step below zoom, or the smallest step.
double ZoomOutFrom(double zoom);

// The zoom at which a picture of width x height fits into available x
// availableHeight pixels; never above 1, so a picture that fits is shown at
// actual size. A picture or a room with no pixels gives 1.
double FitZoom(int width, int height, int availableWidth, int availableHeight);

// The screen pixels a picture length takes at zoom. Shrunk, the length is
// rounded down to an even number (but at least 1 and never above the
// picture's), so that the screen pixel at the middle of a shrunk picture
// stands for its middle picture pixel; enlarged, it is rounded to nearest.
int ShownLength(int length, double zoom);

// The picture pixel under a screen offset from the shown picture's edge, for
// a picture length shown as shown screen pixels: floor(offset * length /
// shown). Offsets before or beyond the picture give pixels outside it.
int PictureOffset(int offset, int length, int shown);

// The zoom as people read it: "100%", "16%", "8.3%".
std::string ZoomPercent(double zoom);

} // namespace zentriscal
