#pragma once

#include "bitmap.h"
#include "bitmap_sweep_host.h"
#include "render_state.h"

#include <cstdint>
#include <random>

namespace zentriscal::testing {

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

inline void ApplySettings(RenderState& state, const WedgeSettings& settings)
{
    state.centerX = settings.apexX;
    state.centerY = settings.apexY;
    state.rotation = settings.turn;
    state.facetCount = settings.facets;
    state.stopFlag = 0;
}

} // namespace zentriscal::testing
