#pragma once

#include "graphics/bitmap.h"
#include "kaleidoscope_sweep.h"

#include <functional>

namespace zentriscal {

// The sweep's view of two pictures held in memory, with no window: the
// source and the kaleidoscope bitmaps, and in place of the message pump a
// hook (progress in the batch tool, a test's step). The hook may change the
// render state the sweep works in, but not the pictures.
class BitmapSweepHost final : public SweepHost
{
public:
    BitmapSweepHost(TBitmap& source, TBitmap& target)
        : source_(source)
        , target_(target)
    { }

    TCanvas& SourceCanvas() override { return source_.Canvas; }
    int SourceWidth() override { return source_.Width(); }
    TCanvas& TargetCanvas() override { return target_.Canvas; }
    int TargetWidth() override { return target_.Width(); }
    int TargetHeight() override { return target_.Height(); }
    void ProcessMessages() override
    {
        ++pumps;
        if (onPump)
            onPump(pumps);
    }

    // Pumps so far; the hook, called with that count at every pump (every
    // 15 rows: the state's sweepR then holds the row about to be painted).
    int pumps = 0;
    std::function<void(int pump)> onPump;

private:
    TBitmap& source_;
    TBitmap& target_;
};

} // namespace zentriscal
