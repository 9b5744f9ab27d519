#include "progress_bar.h"

#include <algorithm>

namespace zentriscal::tools {

void ProgressBar::Update(double fraction, Clock::time_point now)
{
    if (now - start_ < kDelay)
        return;
    if (drawn_ && now - lastDrawn_ < kRedrawInterval)
        return;
    lastDrawn_ = now;
    Draw(fraction);
}

void ProgressBar::Finish()
{
    if (!drawn_)
        return;
    Draw(1.0);
    std::fputc('\n', terminal_);
    std::fflush(terminal_);
}

void ProgressBar::Draw(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kCells);
    char cells[kCells + 1];
    for (int i = 0; i < kCells; ++i)
        cells[i] = i < filled ? '#' : '-';
    cells[kCells] = '\0';
    std::fprintf(terminal_, "\rrendering [%s] %3d%%", cells, static_cast<int>(fraction * 100));
    std::fflush(terminal_);
    drawn_ = true;
}

double SweepFractionDone(double r, double lastR)
{
    if (!(lastR > 0))
        return 1.0;
    const double share = std::clamp(r / lastR, 0.0, 1.0);
    return share * share;
}

} // namespace zentriscal::tools
