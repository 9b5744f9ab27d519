#pragma once

#include "graphics/image.h"
#include "graphics/large_memory.h"
#include "render_state.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zentriscal {

class BandPool;

// The vector instructions a landing map's painting may use, the widest that
// the processor runs up to the one given (tests paint with each).
enum class RowVectors { None, Avx2, Avx512 };

// Where the sweep's samples end up, worked out once for the frames of an
// animation. For every pixel of the kaleidoscope it holds the sample (r, t)
// whose copy the sweep paints there last, or none. That depends only on the
// facet count, the source's width and the kaleidoscope's size, not on the
// apex, the rotation or the source's pixels; so a frame is painted by
// giving every pixel the source pixel of its sample: pixel for pixel what
// the sweep paints (the same samples, read at the same positions, the last
// write winning), each pixel written once, in order.
class SweepLandingMap
{
public:
    // The memory the map takes.
    static std::size_t Bytes(int targetWidth, int targetHeight);
    // Whether samples of a source this wide can be held (r and t in 16 bits
    // of half pixels each).
    static bool Holds(int facets, int sourceWidth);

    // Runs the sweep's landing for this facet count (from 6 on) without
    // painting. Requires Holds(facets, sourceWidth).
    SweepLandingMap(int facets, int sourceWidth, int targetWidth, int targetHeight,
        RowVectors widest = RowVectors::Avx512);

    // Paints the kaleidoscope of source (of the width the map was made for)
    // with the state's apex and rotation into target (of the map's size),
    // its rows shared among `threads` threads.
    void Paint(const RenderState& state, const Image& source, Image& target, int threads) const;

    // The source pixel that each pixel of row y takes with the state's apex
    // and rotation from a source of the map's width and sourceHeight rows:
    // its index in the source's pixels, or kNoPixel where the kaleidoscope
    // is black. offsets holds a row of the map's width.
    static constexpr std::uint32_t kNoPixel = 0xFFFFFFFF;
    void RowOffsets(
        const RenderState& state, int sourceHeight, int y, std::uint32_t* offsets) const;

    // Paints row y of target (row) as Paint does, putting the row's
    // RowOffsets into offsets (a row of the map's width).
    void PaintGatheredRow(const RenderState& state, const Image& source, int y,
        std::uint32_t* offsets, std::uint32_t* row) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // What the painting uses on this processor.
    RowVectors Vectors() const { return vectors_; }

private:
    RowVectors vectors_;
    int sourceWidth_;
    int width_;
    int height_;
    // (2r << 16) | 2t of the last sample painted at each pixel, row after
    // row; kNone where no sample lands.
    LargeArray<std::uint32_t> last_;
};

// The landing map's painting for the frames of a video, one after another:
// the source pixel that each pixel takes is kept from one frame to the next
// while the wedge (apex and rotation) and the source's size stay the same,
// so each such frame is a plain copy of source pixels. Paints pixel for
// pixel what SweepLandingMap::Paint paints.
class WedgeGather
{
public:
    WedgeGather(int facets, int sourceWidth, int targetWidth, int targetHeight,
        RowVectors widest = RowVectors::Avx512);
    // Over a map that other gathers share (each painting frames of its own).
    explicit WedgeGather(std::shared_ptr<const SweepLandingMap> map);

    // As SweepLandingMap::Paint; not to be called from two threads at once.
    void Paint(const RenderState& state, const Image& source, Image& target, int threads);
    // The same with the rows shared among the pool's threads.
    void Paint(const RenderState& state, const Image& source, Image& target, BandPool& pool);

    // The same a row at a time, for a caller that uses each row at once
    // (converts it while it is in the cache): Prepare once for the frame,
    // then PaintRow for each row, from any threads. offsets holds a row of
    // the kaleidoscope's width for each thread.
    void Prepare(const RenderState& state, const Image& source);
    void PaintRow(const RenderState& state, const Image& source, int y, std::uint32_t* offsets,
        std::uint32_t* row);
    int Width() const { return map_->Width(); }
    int Height() const { return map_->Height(); }

private:
    std::shared_ptr<const SweepLandingMap> map_;
    // For the wedge and source height below, row after row, when stored_.
    LargeArray<std::uint32_t> offsets_; // empty until a frame stores them
    bool painted_ = false; // a frame was painted, with the wedge and height below
    bool stored_ = false;
    bool kept_ = false; // offsets_ hold this frame's source pixels
    float apexX_ = 0;
    float apexY_ = 0;
    float rotation_ = 0;
    int sourceHeight_ = 0;
};

} // namespace zentriscal
