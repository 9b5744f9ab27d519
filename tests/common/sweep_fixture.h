#pragma once

#include "engine/bitmap_sweep_host.h"
#include "engine/kaleidoscope_sweep.h"
#include "engine/render_state.h"
#include "graphics/image.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>

namespace zentriscal::test {

// A picture of random colours, so that every misplaced write shows.
inline Image NoisePicture(int width, int height, unsigned seed)
{
    Image bitmap(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.canvas.Pixels[x][y] = random() & 0xFFFFFF;
    return bitmap;
}

// Slow waves of different lengths in the three channels, none black: the
// picture changes by at most about two levels a pixel, and every place of it
// looks different from its mirror image.
inline Image SmoothPicture(int width, int height)
{
    Image bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto wave = [](double v) { return std::uint8_t(std::lround(128 + 100 * v)); };
            bitmap.canvas.Pixels[x][y] = RgbColour(wave(std::sin(x / 53.0 + y / 97.0)),
                wave(std::cos(y / 61.0 - x / 151.0)), wave(std::sin((x + 2 * y) / 83.0)));
        }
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

// A source of one size rendered into a picture of another, from a wedge.
struct SizedRender
{
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
    WedgeSettings wedge;
};

inline void PrintTo(const SizedRender& c, std::ostream* out)
{
    *out << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x"
         << c.targetHeight << ", apex " << c.wedge.apexX << "," << c.wedge.apexY << ", turn "
         << c.wedge.turn << ", " << c.wedge.facets << " facets";
}

} // namespace zentriscal::test

namespace zentriscal {

inline void PrintTo(SweepRows rows, std::ostream* out)
{
    *out << (rows == SweepRows::Batched         ? "batched rows"
            : rows == SweepRows::BatchedInPairs ? "batched rows in pairs"
                                                : "one sample at a time");
}

} // namespace zentriscal
