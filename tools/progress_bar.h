#pragma once

#include <chrono>
#include <cstdio>

namespace zentriscal::tools {

// A one-line progress bar for a terminal, drawn only once a render has taken
// longer than a moment, so that quick renders print nothing:
//
//     rendering [##########################--------------]  65%
//
// The caller reports the fraction done whenever it likes (the batch tool does
// so at every pump of the sweep, every 15 rows); the bar redraws at most ten
// times a second. Finish() completes a bar that was drawn and ends its line.
class ProgressBar
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kDelay { 500 };
    static constexpr std::chrono::milliseconds kRedrawInterval { 100 };
    static constexpr int kCells = 40;

    ProgressBar(std::FILE* terminal, Clock::time_point start)
        : terminal_(terminal)
        , start_(start)
    { }

    // fraction is clamped to 0 .. 1.
    void Update(double fraction, Clock::time_point now);
    void Finish();

    bool Drawn() const { return drawn_; }

private:
    void Draw(double fraction);

    std::FILE* terminal_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_ {};
    bool drawn_ = false;
};

// The share of a sweep's samples done once the rows up to r have been
// painted, out of the rows up to lastR: rows hold samples in proportion to
// their distance from the apex, so the work grows with the square of r.
double SweepFractionDone(double r, double lastR);

} // namespace zentriscal::tools
