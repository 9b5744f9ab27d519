#pragma once

#include "bitmap.h"
#include "kaleidoscope_sweep.h"
#include "shared_state.h"

#include <cstdint>
#include <functional>
#include <random>

namespace zentriscal::testing {

// A window-less host over two bitmaps whose pump runs a test's hook.
class BitmapSweepHost : public SweepHost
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

    int pumps = 0;
    std::function<void(int pump)> onPump;

private:
    TBitmap& source_;
    TBitmap& target_;
};

// A picture of random colours, so that every misplaced write shows.
inline TBitmap NoisePicture(int width, int height, unsigned seed)
{
    TBitmap bitmap(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Canvas.Pixels[x][y] = random() & 0xFFFFFF;
    return bitmap;
}

// The wedge and facet count a render starts from.
struct WedgeSettings
{
    float apexX = 0;
    float apexY = 0;
    float turn = 0;
    int facets = 14;
};

inline void ApplySettings(const WedgeSettings& settings)
{
    centerX = settings.apexX;
    centerY = settings.apexY;
    rotation = settings.turn;
    facetCount = settings.facets;
    stopFlag = 0;
}

} // namespace zentriscal::testing
