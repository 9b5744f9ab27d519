#pragma once

// The symmetries of a tile centred in a square picture of side `side`
// (even, the apex at a pixel corner) that take pixel middles onto pixel
// middles: where each holds, pixel (x, y) and pixel (X(x, y), Y(x, y)) are
// the same. The mirror along AB (v to -v) holds for every facet count; for
// 8 facets the period across, the mirror through B (u to 2L - u) and the
// diagonal mirror through A (u and v swapped); for 12 the mirrors u to -u
// and u to 2L - u. The 6-facet pattern is not the same mirrored in u to -u
// (its mirrors through A lie at 0, 60 and 120 degrees): listed as not
// holding, so that a test can show the table tells them apart.

#include <vector>

namespace zentriscal::test {

struct TileSymmetry
{
    const char* name;
    bool holds;
    int (*x)(int x, int y, int side, int cell);
    int (*y)(int x, int y, int side, int cell);
};

inline std::vector<TileSymmetry> TileSymmetries(int facets)
{
    return {
        { "v to -v", true, [](int x, int, int, int) { return x; },
            [](int, int y, int side, int) { return side - 1 - y; } },
        { "u to -u", facets != 6, [](int x, int, int side, int) { return side - 1 - x; },
            [](int, int y, int, int) { return y; } },
        { "u to 2L - u", facets != 6,
            [](int x, int, int side, int cell) { return 2 * cell + side - 1 - x; },
            [](int, int y, int, int) { return y; } },
        { "u and v swapped", facets == 8, [](int, int y, int, int) { return y; },
            [](int x, int, int, int) { return x; } },
        { "2L across", facets == 8, [](int x, int, int, int) { return x; },
            [](int, int y, int, int cell) { return y + 2 * cell; } },
    };
}

// Calls compare(x, y, mappedX, mappedY) for every pixel of the square
// picture whose image under the symmetry lies inside it too; returns how
// many pixels it compared.
template <class Compare>
long ForEachSymmetricPair(const TileSymmetry& symmetry, int side, int cell, Compare compare)
{
    long compared = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int mappedX = symmetry.x(x, y, side, cell);
            const int mappedY = symmetry.y(x, y, side, cell);
            if (mappedX < 0 || mappedX >= side || mappedY < 0 || mappedY >= side)
                continue;
            ++compared;
            compare(x, y, mappedX, mappedY);
        }
    return compared;
}

} // namespace zentriscal::test
