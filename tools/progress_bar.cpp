/*
 * Draws the bar over itself on one terminal line, with the caller passing in the time. Update
 * decides whether a redraw is due, and Draw does the printing; Finish goes past the time limits.
 */
#include "progress_bar.h"

#include <algorithm>

namespace zentriscal::tools {

void ProgressBar::Update(double fraction, Clock::time_point now)
{
    if (now - start_ < kDelay)
        return;
    // The first drawing waits for kDelay alone; the interval counts from the second one on.
    if (drawn_ && now - lastDrawn_ < kRedrawInterval)
        return;
    lastDrawn_ = now;
    Draw(fraction);
}

void ProgressBar::UpdateFrames(int done, int total, Clock::time_point now)
{
    framesDone_ = done;
    framesTotal_ = total;
    Update(total > 0 ? double(done) / total : 1.0, now);
}

void ProgressBar::Finish()
{
    if (!drawn_)
        return;
    // Frames stopped short stay short; anything else is done.
    Draw(framesTotal_ > 0 ? double(framesDone_) / framesTotal_ : 1.0);
    std::fputc('\n', terminal_);
    std::fflush(terminal_);
}

void ProgressBar::Draw(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Rounded down, so the bar is full only at 1: 0.999 fills 39 of 40 cells and shows 99%.
    const int filled = static_cast<int>(fraction * kCells);
    char cells[kCells + 1];
    for (int i = 0; i < kCells; ++i)
        cells[i] = i < filled ? '#' : '-';
    cells[kCells] = '\0';
    std::fprintf(terminal_, "\rrendering [%s] %3d%%", cells, static_cast<int>(fraction * 100));
    if (framesTotal_ > 0)
        std::fprintf(terminal_, "  %d/%d frames", framesDone_, framesTotal_);
    std::fflush(terminal_);
    drawn_ = true;
}

} // namespace zentriscal::tools
