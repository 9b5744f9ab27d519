#include "tile_fold.h"

#include "thread_bands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace zentriscal {

int DefaultTileCell(int sourceWidth, int sourceHeight)
{
    return std::max(kSmallestTileCell, std::min(sourceWidth, sourceHeight) / 4);
}

TileTriangle TileTriangleOf(int facets, float apexX, float apexY, float rotation, double cell)
{
    // C in the triangle's frame: L (1, tan(2 pi / facets)) where the angle at
    // B is right, else L (cos(pi/3), sin(pi/3)).
    TilePoint c { cell, cell };
    if (facets == 12)
        c.v = cell / tile_detail::kSqrt3;
    else if (facets != 8)
        c = { cell / 2, cell * tile_detail::kSqrt3 / 2 };
    const TileSourceFrame frame(apexX, apexY, rotation);
    return { frame.At({ 0, 0 }), frame.At({ cell, 0 }), frame.At(c) };
}

TilePeriod TilePeriodOf(int facets, double cell)
{
    if (facets == 8)
        return { 2 * cell, 2 * cell };
    if (facets == 12)
        return { 2 * cell, 2 * tile_detail::kSqrt3 * cell };
    return { 3 * cell, tile_detail::kSqrt3 * cell };
}

TileSourceFrame::TileSourceFrame(float apexX, float apexY, float rotation)
    : apexX_(apexX)
    , apexY_(apexY)
    , cos_(std::cos(static_cast<double>(rotation)))
    , sin_(std::sin(static_cast<double>(rotation)))
{ }

TileLayout CentredTileLayout(int width, int height)
{
    return { width / 2.0, height / 2.0, 1, 1 };
}

TileCellSize PeriodCellSize(int facets, double cell)
{
    const TilePeriod period = TilePeriodOf(facets, cell);
    const auto whole = [](double length) { return std::max(1, int(std::lround(length))); };
    return { whole(period.width), whole(period.height) };
}

TileLayout PeriodCellLayout(int facets, double cell, int width, int height)
{
    const TilePeriod period = TilePeriodOf(facets, cell);
    return { 0, 0, period.width / std::max(width, 1), period.height / std::max(height, 1) };
}

namespace {

// Pixels are worked in blocks of kBlockRows rows by kBlockColumns columns:
// a block's pixels read a few compact patches of the source (one for each
// copy of the triangle it meets), which stay in the caches, where a whole
// row of pixels would walk across a copy turned by 60 or 90 degrees a
// source row at a time. A block's columns reduce u once for all its rows.
constexpr int kBlockRows = 16;
constexpr int kBlockColumns = 256;

// The rows firstRow to endRow - 1 with one facet count's fold.
template <int Facets>
void PaintRows(const TileFold<Facets>& fold, const TileSourceFrame& frame, const TileLayout& layout,
    const Image& source, Image& target, int firstRow, int endRow)
{
    const int width = target.Width();
    const double lastColumn = source.Width() - 1;
    const double lastRow = source.Height() - 1;
    std::array<double, kBlockColumns> reducedU {};
    for (int top = firstRow; top < endRow; top += kBlockRows) {
        const int bottom = std::min(top + kBlockRows, endRow);
        for (int left = 0; left < width; left += kBlockColumns) {
            const int columns = std::min(kBlockColumns, width - left);
            for (int i = 0; i < columns; ++i)
                reducedU[std::size_t(i)]
                    = fold.ReduceU((left + i + 0.5 - layout.originX) * layout.scaleX);
            for (int y = top; y < bottom; ++y) {
                std::uint32_t* row = target.ScanLine(y) + left;
                const double v = fold.ReduceV((y + 0.5 - layout.originY) * layout.scaleY);
                for (int i = 0; i < columns; ++i) {
                    const TilePoint folded = fold.FoldReduced(reducedU[std::size_t(i)], v);
                    // Clamped first, then truncated: floor for every position
                    // from 0 on, and the edge pixel beyond either edge.
                    const auto column
                        = static_cast<int>(std::clamp(frame.X(folded), 0.0, lastColumn));
                    const auto line = static_cast<int>(std::clamp(frame.Y(folded), 0.0, lastRow));
                    row[i] = source.ScanLine(line)[column];
                }
            }
        }
    }
}

} // namespace

void RenderTile(const RenderState& state, double cell, const TileLayout& layout,
    const Image& source, Image& target, int threads)
{
    RenderTileRows(state, cell, layout, source, target, 0, target.Height(), threads);
}

void RenderTileRows(const RenderState& state, double cell, const TileLayout& layout,
    const Image& source, Image& target, int firstRow, int endRow, int threads)
{
    const int height = target.Height();
    firstRow = std::clamp(firstRow, 0, height);
    endRow = std::clamp(endRow, firstRow, height);
    if (source.Width() == 0 || source.Height() == 0) {
        const std::uint32_t black = Canvas::StoredColour(kBlack);
        for (int y = firstRow; y < endRow; ++y)
            std::fill(target.ScanLine(y), target.ScanLine(y) + target.Width(), black);
        return;
    }
    const TileSourceFrame frame(state.centerX, state.centerY, state.rotation);
    VisitTileFold(state.facetCount, cell, [&](const auto& fold) {
        ForEachBandOnThreads(endRow - firstRow, threads, [&](int bandStart, int bandEnd) {
            PaintRows(
                fold, frame, layout, source, target, firstRow + bandStart, firstRow + bandEnd);
        });
    });
}

} // namespace zentriscal
