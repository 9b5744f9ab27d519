#pragma once

#include "bitmap.h"
#include "kaleidoscope_sweep.h"

namespace zentriscal::tools {

// The sweep's view of two pictures held in memory, with no window: the
// source and the kaleidoscope bitmaps, and in place of the message pump a
// hook that may show progress. The pictures never change during the sweep.
class BatchSweepHost final : public SweepHost
{
public:
    // Called at every pump, every 15 rows; sweepR then holds the row about
    // to be painted.
    class PumpHook
    {
    public:
        virtual void Pumped() = 0;

    protected:
        ~PumpHook() = default;
    };

    BatchSweepHost(TBitmap& source, TBitmap& target, PumpHook* hook = nullptr)
        : source_(source)
        , target_(target)
        , hook_(hook)
    { }

    TCanvas& SourceCanvas() override { return source_.Canvas; }
    int SourceWidth() override { return source_.Width(); }
    TCanvas& TargetCanvas() override { return target_.Canvas; }
    int TargetWidth() override { return target_.Width(); }
    int TargetHeight() override { return target_.Height(); }
    void ProcessMessages() override
    {
        if (hook_)
            hook_->Pumped();
    }

private:
    TBitmap& source_;
    TBitmap& target_;
    PumpHook* hook_;
};

} // namespace zentriscal::tools
