#include "landing_map.h"

#include "sweep_rows.h"
#include "thread_bands.h"

#include <cmath>

namespace zentriscal {

namespace {

using namespace sweep_rows;

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kLargestHalfSteps = 0xFFFE; // 0xFFFF is kNone's

// A painter that records which sample lands on each pixel instead of
// reading and painting colours: the sample's "colour" is its code.
struct LandingRecorder
{
    std::uint32_t* last;
    int width;
    int height;

    TColor SampleColour(double r, double t) const
    {
        return (std::uint32_t(r * 2) << 16) | std::uint32_t(t * 2);
    }
    void Paint(int x, int y, TColor code) const
    {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(width)
            && static_cast<unsigned>(y) < static_cast<unsigned>(height))
            last[std::size_t(y) * std::size_t(width) + std::size_t(x)] = code;
    }
};

RenderState SweepStart(int facets)
{
    RenderState state;
    state.facetCount = facets;
    state.stopFlag = 0;
    StartSweep(state);
    return state;
}

// Gives every pixel of a row the source pixel its offset names, or black.
void GatherRow(const std::uint32_t* offsets, const TBitmap& source, std::uint32_t* row, int width)
{
    const std::uint32_t* pixels = source.ScanLine(0);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t offset = offsets[x];
        row[x] = offset == SweepLandingMap::kNoPixel ? TCanvas::kOpaque
                                                     : pixels[offset] | TCanvas::kOpaque;
    }
}

} // namespace

std::size_t SweepLandingMap::Bytes(int targetWidth, int targetHeight)
{
    return std::size_t(targetWidth) * std::size_t(targetHeight) * sizeof(std::uint32_t);
}

bool SweepLandingMap::Holds(int facets, int sourceWidth)
{
    if (facets < 6)
        return false;
    const RenderState state = SweepStart(facets);
    const double lastR = sourceWidth / 2;
    // The largest t is at most r * wedgeSlope.
    return 2 * lastR <= kLargestHalfSteps && 2 * lastR * state.wedgeSlope <= kLargestHalfSteps;
}

SweepLandingMap::SweepLandingMap(int facets, int sourceWidth, int targetWidth, int targetHeight)
    : sourceWidth_(sourceWidth)
    , width_(targetWidth)
    , height_(targetHeight)
    , last_(std::size_t(targetWidth) * std::size_t(targetHeight), kNone)
{
    const RenderState state = SweepStart(facets);
    const TCanvas::PixelAccess nothing(nullptr, 0, 0);
    const SweepView view = {
        .source = nothing,
        .target = nothing,
        .sourceHalfWidth = sourceWidth / 2,
        .targetHalfWidth = static_cast<double>(targetWidth / 2),
        .targetHalfHeight = static_cast<double>(targetHeight / 2),
        .sinRotation = 0,
        .cosRotation = 1,
        .apexX = 0,
        .apexY = 0,
    };
    const LandingRecorder recorder { last_.data(), width_, height_ };
    for (float r = 0; static_cast<double>(view.sourceHalfWidth) >= static_cast<double>(r);
         r = static_cast<float>(static_cast<double>(r) + 0.5)) {
        const RowSamples samples { .farEdge = double(r) * double(state.wedgeSlope) };
        PaintRow(SweepRows::Batched, state, view, r, samples, recorder);
    }
}

void SweepLandingMap::RowOffsets(
    const RenderState& state, int sourceHeight, int y, std::uint32_t* offsets) const
{
    const TCanvas::PixelAccess source(nullptr, sourceWidth_, sourceHeight);
    const TCanvas::PixelAccess nothing(nullptr, 0, 0);
    const SweepView view = ViewOf(state, source, sourceWidth_, nothing, width_, height_);
    const std::uint32_t* codes = last_.data() + std::size_t(y) * std::size_t(width_);
    for (int x = 0; x < width_; ++x) {
        const std::uint32_t code = codes[x];
        offsets[x] = kNoPixel;
        if (code == kNone)
            continue;
        const double r = static_cast<float>(code >> 16) * 0.5f;
        const double t = static_cast<float>(code & 0xFFFF) * 0.5f;
        const SourcePixel at = SamplePosition(view, r, t);
        if (view.source.Inside(at.x, at.y))
            offsets[x] = std::uint32_t(view.source.Offset(at.x, at.y));
    }
}

void SweepLandingMap::Paint(
    const RenderState& state, const TBitmap& source, TBitmap& target, int threads) const
{
    ForEachBandOnThreads(height_, threads, [&](int first, int end) {
        std::vector<std::uint32_t> offsets(static_cast<std::size_t>(width_));
        for (int y = first; y < end; ++y) {
            RowOffsets(state, source.Height(), y, offsets.data());
            GatherRow(offsets.data(), source, target.ScanLine(y), width_);
        }
    });
}

WedgeGather::WedgeGather(int facets, int sourceWidth, int targetWidth, int targetHeight)
    : map_(facets, sourceWidth, targetWidth, targetHeight)
{ }

void WedgeGather::Paint(
    const RenderState& state, const TBitmap& source, TBitmap& target, int threads)
{
    const bool kept = !offsets_.empty() && state.centerX == apexX_ && state.centerY == apexY_
        && state.rotation == rotation_ && source.Height() == sourceHeight_;
    if (!kept) {
        offsets_.resize(std::size_t(map_.Width()) * std::size_t(map_.Height()));
        apexX_ = state.centerX;
        apexY_ = state.centerY;
        rotation_ = state.rotation;
        sourceHeight_ = source.Height();
    }
    const int width = map_.Width();
    ForEachBandOnThreads(map_.Height(), threads, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            std::uint32_t* offsets = offsets_.data() + std::size_t(y) * std::size_t(width);
            if (!kept)
                map_.RowOffsets(state, sourceHeight_, y, offsets);
            GatherRow(offsets, source, target.ScanLine(y), width);
        }
    });
}

} // namespace zentriscal
