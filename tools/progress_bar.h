#pragma once

#include <chrono>
#include <cstdio>

namespace zentriscal::tools {

// A one-line progress bar for a terminal, drawn only once a render has taken
// longer than a moment, so that quick renders print nothing:
//
//     rendering [##########################--------------]  65%
//     rendering [##########################--------------]  65%  156/240 frames
//
// The caller reports the fraction done whenever it likes (the batch tool does
// so every 15 rows of a picture, or after every frame of an animation); the bar redraws at most ten
// times a second. Finish() completes a bar that was drawn (frames: with the
// count reached) and ends its line.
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
    // Work counted in frames: the bar shows done out of total, and the line
    // ends with "  done/total frames".
    void UpdateFrames(int done, int total, Clock::time_point now);
    void Finish();

    bool Drawn() const { return drawn_; }

private:
    void Draw(double fraction);

    std::FILE* terminal_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_ {};
    bool drawn_ = false;
    int framesDone_ = 0;
    int framesTotal_ = 0; // 0: not counted in frames
};

} // namespace zentriscal::tools
