#include "png_row_filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zentriscal {

namespace {

constexpr int kFilterTypes = 5; // None, Sub, Up, Average, Paeth
constexpr std::size_t kPixelBytes = 3;

void ToRgb(const std::uint32_t* row, std::size_t width, std::uint8_t* out)
{
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        out[3 * x] = std::uint8_t(p >> 16);
        out[3 * x + 1] = std::uint8_t(p >> 8);
        out[3 * x + 2] = std::uint8_t(p);
    }
}

// The predictor of the Paeth filter, without branches: a (left), b (up) or
// c (up left), whichever is nearest to a + b - c, in that order on ties.
inline int Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int bOrC = pb <= pc ? b : c;
    return pa <= pb && pa <= pc ? a : bOrC;
}

// A filtered byte's cost: its magnitude, read as a signed number.
inline unsigned Magnitude(std::uint8_t v)
{
    return v < 128 ? v : 256u - v;
}

// The five filtered rows and the sums of their bytes' magnitudes.
struct Candidates
{
    std::uint8_t* rows[kFilterTypes];
    std::uint64_t sums[kFilterTypes] = {};
};

// Filters bytes first .. end - 1 of x (the row) below b (the row above),
// each with the byte a pixel to the left (a, c) present: first >= 3.
void FilterScalar(const std::uint8_t* x, const std::uint8_t* b, std::size_t first, std::size_t end,
    Candidates& out)
{
    for (std::size_t i = first; i < end; ++i) {
        const unsigned a = x[i - kPixelBytes];
        const unsigned c = b[i - kPixelBytes];
        const std::uint8_t filtered[kFilterTypes] = { x[i], std::uint8_t(x[i] - a),
            std::uint8_t(x[i] - b[i]), std::uint8_t(x[i] - ((a + b[i]) >> 1)),
            std::uint8_t(x[i] - Paeth(int(a), int(b[i]), int(c))) };
        for (int type = 0; type < kFilterTypes; ++type) {
            out.rows[type][i] = filtered[type];
            out.sums[type] += Magnitude(filtered[type]);
        }
    }
}

#if defined(__SSE2__)
// The Paeth predictor of eight pixels' bytes held in 16 bits each.
inline __m128i Paeth16(__m128i a, __m128i b, __m128i c)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bc = _mm_sub_epi16(b, c);
    const __m128i ac = _mm_sub_epi16(a, c);
    const __m128i sum = _mm_add_epi16(bc, ac);
    const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
    const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
    const __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(zero, sum));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i takeC = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeC, c), _mm_andnot_si128(takeC, b));
    return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

// The sum of the magnitudes of 16 filtered bytes, in two 64-bit halves.
inline __m128i Magnitudes(__m128i v)
{
    const __m128i magnitude = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
    return _mm_sad_epu8(magnitude, _mm_setzero_si128());
}

// FilterScalar for 16 bytes at a time; returns where it stopped.
std::size_t FilterVector(const std::uint8_t* x, const std::uint8_t* b, std::size_t first,
    std::size_t end, Candidates& out)
{
    const auto load = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const auto store
        = [](std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    __m128i sums[kFilterTypes] = { zero, zero, zero, zero, zero };
    std::size_t i = first;
    for (; i + 16 <= end; i += 16) {
        const __m128i xv = load(x + i);
        const __m128i av = load(x + i - kPixelBytes);
        const __m128i bv = load(b + i);
        const __m128i cv = load(b + i - kPixelBytes);
        // The rounded-up mean less the bit it rounded up by.
        const __m128i mean
            = _mm_sub_epi8(_mm_avg_epu8(av, bv), _mm_and_si128(_mm_xor_si128(av, bv), one));
        const __m128i predicted
            = _mm_packus_epi16(Paeth16(_mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(bv, zero),
                                   _mm_unpacklo_epi8(cv, zero)),
                Paeth16(_mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(bv, zero),
                    _mm_unpackhi_epi8(cv, zero)));
        const __m128i filtered[kFilterTypes] = { xv, _mm_sub_epi8(xv, av), _mm_sub_epi8(xv, bv),
            _mm_sub_epi8(xv, mean), _mm_sub_epi8(xv, predicted) };
        for (int type = 0; type < kFilterTypes; ++type) {
            store(out.rows[type] + i, filtered[type]);
            sums[type] = _mm_add_epi64(sums[type], Magnitudes(filtered[type]));
        }
    }
    for (int type = 0; type < kFilterTypes; ++type) {
        alignas(16) std::uint64_t halves[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums[type]);
        out.sums[type] += halves[0] + halves[1];
    }
    return i;
}
#endif

} // namespace

PngRowFilter::PngRowFilter(int width)
    : rowBytes_(1 + std::size_t(width) * kPixelBytes)
    , above_(rowBytes_ - 1)
    , current_(rowBytes_ - 1)
    , candidates_(kFilterTypes * (rowBytes_ - 1))
{ }

void PngRowFilter::Filter(const std::uint32_t* above, const std::uint32_t* row, std::uint8_t* out)
{
    const std::size_t n = rowBytes_ - 1;
    const std::size_t width = n / kPixelBytes;
    if (!above)
        std::fill(above_.begin(), above_.end(), 0);
    else if (above == lastRow_)
        above_.swap(current_);
    else
        ToRgb(above, width, above_.data());
    ToRgb(row, width, current_.data());
    lastRow_ = row;
    const std::uint8_t* x = current_.data();
    const std::uint8_t* b = above_.data();
    Candidates candidates;
    for (int type = 0; type < kFilterTypes; ++type)
        candidates.rows[type] = candidates_.data() + std::size_t(type) * n;

    // The first pixel has nothing to its left: a and c are 0.
    const std::size_t first = std::min(n, kPixelBytes);
    for (std::size_t i = 0; i < first; ++i) {
        const std::uint8_t filtered[kFilterTypes] = { x[i], x[i], std::uint8_t(x[i] - b[i]),
            std::uint8_t(x[i] - (b[i] >> 1)), std::uint8_t(x[i] - b[i]) };
        for (int type = 0; type < kFilterTypes; ++type) {
            candidates.rows[type][i] = filtered[type];
            candidates.sums[type] += Magnitude(filtered[type]);
        }
    }
    std::size_t done = first;
#if defined(__SSE2__)
    done = FilterVector(x, b, done, n, candidates);
#endif
    FilterScalar(x, b, done, n, candidates);

    int best = 0;
    for (int type = 1; type < kFilterTypes; ++type)
        if (candidates.sums[type] < candidates.sums[best])
            best = type;
    out[0] = std::uint8_t(best);
    std::memcpy(out + 1, candidates.rows[best], n);
}

} // namespace zentriscal
