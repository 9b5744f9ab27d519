#pragma once

#include "graphics/image.h"
#include "kaleidoscope_sweep.h"

#include <functional>

namespace zentriscal {

// The sweep's view of two pictures held in memory: the source and the
// kaleidoscope bitmaps, and at every checkpoint a hook (a test's step). The
// hook may change the render state the sweep works in, but not the
// pictures.
class BitmapSweepHost final : public SweepHost
{
public:
    BitmapSweepHost(Image& source, Image& target)
        : source_(source)
        , target_(target)
    { }

    Canvas& SourceCanvas() override { return source_.canvas; }
    int SourceWidth() override { return source_.Width(); }
    Canvas& TargetCanvas() override { return target_.canvas; }
    int TargetWidth() override { return target_.Width(); }
    int TargetHeight() override { return target_.Height(); }
    void Checkpoint() override
    {
        ++checkpoints;
        if (onCheckpoint)
            onCheckpoint(checkpoints);
    }

    // Checkpoints so far; the hook, called with that count at every
    // checkpoint (every 15 rows: the state's sweepR then holds the row about
    // to be painted).
    int checkpoints = 0;
    std::function<void(int checkpoint)> onCheckpoint;

private:
    Image& source_;
    Image& target_;
};

} // namespace zentriscal
