/*
 * Fills rectangles and draws one-pixel-wide lines directly in a 32-bit pixel array, clipped so
 * that nothing is written outside the canvas. LineTo starts at the stored pen position, works out
 * the covered pixels and passes each to PlotWithPen, which applies the pen's colour and mode.
 * FillRect uses the brush and ignores the pen.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdlib>

namespace zentriscal {

void Canvas::FillRect(const PixelRect& r)
{
    // Right and Bottom are exclusive: Left -3 and Right 5 on a canvas 4 wide fill columns 0 to 3.
    const int left = std::max(r.Left, 0);
    const int top = std::max(r.Top, 0);
    const int right = std::min(r.Right, width_);
    const int bottom = std::min(r.Bottom, height_);
    if (left >= right || top >= bottom)
        return;
    const std::uint32_t stored = StoredColour(Brush.Color);
    for (int y = top; y < bottom; ++y)
        std::fill(pixels_ + Offset(left, y), pixels_ + Offset(right, y), stored);
}

void Canvas::PlotWithPen(std::uint32_t& pixel) const
{
    // Drawing the same line twice in this mode restores the opaque pixels beneath it.
    if (Pen.Mode == PenMode::NotXor)
        pixel = (~(StoredColour(Pen.Color) ^ pixel) & ~kOpaque) | kOpaque;
    else
        pixel = StoredColour(Pen.Color);
}

namespace {

// Floor division for a positive divisor.
__int128 FloorDiv(__int128 numerator, __int128 divisor)
{
    // Division truncates towards zero, so -1 / 4 gives 0 with remainder -1 and needs lowering to
    // -1.
    __int128 q = numerator / divisor;
    if ((numerator % divisor) < 0)
        --q;
    return q;
}

} // namespace

void Canvas::LineTo(int x, int y)
{
    const long long x0 = penX_;
    const long long y0 = penY_;
    // The pen moves before the early returns, so a line wholly off the canvas still sets the next
    // start.
    penX_ = x;
    penY_ = y;

    const long long dx = x - x0;
    const long long dy = y - y0;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const long long majorStart = alongX ? x0 : y0;
    const long long minorStart = alongX ? y0 : x0;
    const long long majorDelta = alongX ? dx : dy;
    const long long minorDelta = alongX ? dy : dx;
    const long long steps = std::llabs(majorDelta); // pixels covered: the end is left out
    if (steps == 0)
        return;
    const long long majorSign = majorDelta > 0 ? 1 : -1;
    const long long minorSign = minorDelta >= 0 ? 1 : -1;
    const long long minorSpan = std::llabs(minorDelta);
    const long long majorExtent = alongX ? width_ : height_;
    const long long minorExtent = alongX ? height_ : width_;

    // Steps i whose major coordinate majorStart + i * majorSign lies inside.
    long long first = 0;
    long long last = steps - 1;
    if (majorSign > 0) {
        // With majorStart -5 and 10 steps, first becomes 5, skipping the steps off the canvas.
        first = std::max(first, -majorStart);
        last = std::min(last, majorExtent - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorExtent - 1));
        last = std::min(last, majorStart);
    }
    if (first > last)
        return;

    // Minor offset at step i: floor((2 i minorSpan + steps) / (2 steps)),
    // kept as quotient and remainder so each step costs an add and a test.
    const __int128 twoSteps = 2 * static_cast<__int128>(steps);
    // 128 bits, because this product can exceed 64. From (0,0) to (4,2) the offsets are 0, 1, 1,
    // 2: halves round away from the start.
    const __int128 numerator = 2 * static_cast<__int128>(first) * minorSpan + steps;
    __int128 offset = FloorDiv(numerator, twoSteps);
    long long remainder = static_cast<long long>(numerator - offset * twoSteps);
    const long long remainderStep = 2 * minorSpan;

    for (long long i = first; i <= last; ++i) {
        const long long major = majorStart + i * majorSign;
        const __int128 minor = minorStart + minorSign * offset;
        if (minor >= 0 && minor < minorExtent) {
            const long long px = alongX ? major : static_cast<long long>(minor);
            const long long py = alongX ? static_cast<long long>(minor) : major;
            PlotWithPen(pixels_[Offset(static_cast<int>(px), static_cast<int>(py))]);
        }
        remainder += remainderStep;
        // Runs at most once a step, since minorSpan never exceeds steps.
        while (remainder >= twoSteps) {
            remainder -= static_cast<long long>(twoSteps);
            ++offset;
        }
    }
}

} // namespace zentriscal
