#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentriscal::test {

// A second, deliberately plain reading of how a kaleidoscope is painted,
// written without the program's canvas or sweep code: every value in double,
// every stored value rounded to float, pictures as plain arrays. Tests compare
// the program's sweep with it pixel for pixel.
struct ReferencePicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb; // 0xRRGGBB, row after row

    std::uint32_t Read(long long x, long long y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFFu; // outside: the invalid colour
        return rgb[static_cast<std::size_t>(y * width + x)];
    }
    void Write(long long x, long long y, std::uint32_t colour)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        rgb[static_cast<std::size_t>(y * width + x)] = (colour >> 24) ? 0 : colour;
    }
};

struct ReferenceWrite
{
    long long x;
    long long y;
};

struct ReferenceRender
{
    double apexX = 0;
    double apexY = 0;
    float turn = 0;
    int facets = 14;
    // Called before the row at index row (0, 1, ...) is painted, every 15th
    // row, as the pump is; may change facets or ask to stop.
    std::function<void(int pump, ReferenceRender& render)> onPump;
    bool stop = false;
    // Every write of the sample (recordR, recordT), in order.
    double recordR = -1;
    double recordT = -1;
    std::vector<ReferenceWrite> recorded;
};

inline long long Truncate(double v)
{
    return static_cast<long long>(std::trunc(v));
}

// Turns the point (x, y) on by two facets (cosine c2, sine s2), in double,
// the result stored as float.
inline void TurnByTwoFacets(float& x, float& y, double c2, double s2)
{
    const float nx = static_cast<float>(static_cast<double>(x) * c2 - static_cast<double>(y) * s2);
    const float ny = static_cast<float>(static_cast<double>(x) * s2 + static_cast<double>(y) * c2);
    x = nx;
    y = ny;
}

inline void ReferenceKaleidoscope(
    const ReferencePicture& source, ReferencePicture& target, ReferenceRender& render)
{
    const float angle = static_cast<float>(6.283184 / render.facets);
    const float slope = static_cast<float>(std::tan(static_cast<double>(angle)));
    const float c2 = static_cast<float>(std::cos(2.0 * angle));
    const float s2 = static_cast<float>(std::sin(2.0 * angle));
    std::fill(target.rgb.begin(), target.rgb.end(), 0u);
    const double sinTurn = std::sin(static_cast<double>(render.turn));
    const double cosTurn = std::cos(static_cast<double>(render.turn));
    int rows = 0;
    int pumps = 0;
    for (float r = 0; source.width / 2 >= r; r += 0.5f) {
        if (++rows % 15 == 0 && render.onPump)
            render.onPump(++pumps, render);
        for (float t = 0; static_cast<double>(r) * slope >= t; t += 0.5f) {
            const long long sx = Truncate(cosTurn * r - sinTurn * t + render.apexX);
            const long long sy = Truncate(sinTurn * r + cosTurn * t + render.apexY);
            const std::uint32_t colour = source.Read(sx, sy);
            float wx = r, wy = t, mx = r, my = -t;
            for (int k = 0; k < render.facets; k += 2) {
                TurnByTwoFacets(wx, wy, c2, s2);
                if (render.stop)
                    return;
                const long long px = Truncate(target.width / 2 + static_cast<double>(wx));
                const long long py = Truncate(target.height / 2 + static_cast<double>(wy));
                target.Write(px, py, colour);
                TurnByTwoFacets(mx, my, c2, s2);
                const long long qx = Truncate(target.width / 2 + static_cast<double>(mx));
                const long long qy = Truncate(target.height / 2 + static_cast<double>(my));
                target.Write(qx, qy, colour);
                if (r == render.recordR && t == render.recordT) {
                    render.recorded.push_back({ px, py });
                    render.recorded.push_back({ qx, qy });
                }
            }
        }
    }
}

} // namespace zentriscal::test
