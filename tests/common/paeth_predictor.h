#pragma once

#include <cstdlib>

namespace zentriscal::test {

// PNG's Paeth predictor written out as the format describes it: of the
// bytes left (a), above (b) and above left (c), the one nearest to
// a + b - c, ties going to a, then b.
inline int PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

} // namespace zentriscal::test
