/*
 * Steps through a fixed ascending table of zooms and converts between picture and screen lengths.
 * ShownLength gives the size on screen, and PictureOffset maps back using that rounded size rather
 * than the zoom.
 */
#include "zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace zentriscal {

namespace {

constexpr double kSteps[] = { 1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2,
    2.0 / 3, 1, 1.5, 2, 3, 4, 6, 8, 12, 16 };
// Zooms closer than this are the same step.
constexpr double kSameStep = 1e-9;

} // namespace

double ZoomInFrom(double zoom)
{
    // A zoom between steps, as fitting can give, moves to its neighbour: 0.3 goes in to 1/3 and
    // out to 1/4.
    for (const double step : kSteps)
        if (step > zoom + kSameStep)
            return step;
    return kLargestZoom;
}

double ZoomOutFrom(double zoom)
{
    for (auto step = std::rbegin(kSteps); step != std::rend(kSteps); ++step)
        if (*step < zoom - kSameStep)
            return *step;
    return kSmallestZoom;
}

double FitZoom(int width, int height, int availableWidth, int availableHeight)
{
    if (width <= 0 || height <= 0 || availableWidth <= 0 || availableHeight <= 0)
        return 1;
    const double across = static_cast<double>(availableWidth) / width;
    const double down = static_cast<double>(availableHeight) / height;
    return std::min({ 1.0, across, down });
}

int ShownLength(int length, double zoom)
{
    if (length <= 0)
        return 0;
    const double exact = static_cast<double>(length) * zoom;
    if (zoom >= 1)
        return std::max(1, static_cast<int>(std::lround(exact)));
    // Guard against a product such as 639.9999999 for 640.
    const int even = 2 * static_cast<int>(std::floor(exact / 2 + kSameStep));
    // At zoom 0.5 a length of 101 gives 50. The lower bound is 1 for a one-pixel length, so it
    // never exceeds the upper one, as clamp requires.
    return std::clamp(even, std::min(length, 2), length);
}

int PictureOffset(int offset, int length, int shown)
{
    if (shown <= 0)
        return offset;
    const std::int64_t product = std::int64_t(offset) * length;
    // Division rounding toward minus infinity, for offsets before the picture.
    std::int64_t quotient = product / shown;
    // C++ division truncates toward zero: offset -1, length 100, shown 200 gives 0 with a
    // remainder, corrected to -1.
    if (product % shown != 0 && product < 0)
        --quotient;
    return static_cast<int>(quotient);
}

std::string ZoomPercent(double zoom)
{
    const double percent = zoom * 100;
    char text[32];
    // From 9.95 one decimal could round up to "10.0%", so whole percents start here.
    if (percent >= 9.95)
        std::snprintf(text, sizeof text, "%.0f%%", percent);
    else
        std::snprintf(text, sizeof text, "%.1f%%", percent);
    return text;
}

} // namespace zentriscal
