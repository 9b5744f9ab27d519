#include "parallel_sweep.h"

#include "thread_bands.h"

#include "sweep_rows.h"
#include "sweep_watch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace zentriscal {

namespace {

using namespace sweep_rows;

// A pixel index lies less than one pixel from the position it was truncated
// from, in each direction: less than sqrt(2) in all.
constexpr double kTruncationSlack = 1.5;
// Rows beyond this many are left to one thread: their radii would no longer
// be exact halves in single precision, and no picture that wide is held.
constexpr int kMaxSharedRows = 1 << 22;

// Bounds on where the samples of a row land, as distances from the
// kaleidoscope's centre. A sample (r, t) lies at sqrt(r^2 + t^2) from the
// apex, with t at most r * wedgeSlope. Each facet step scales the point by
// the length of the stored (stepCos, stepSin), and its rounding to single
// precision moves it by at most 2^-24 of its size in each coordinate;
// `drift` bounds both over all steps, generously.
struct LandingBounds
{
    double slopeLength; // sqrt(1 + wedgeSlope^2)
    double drift; // >= 1: the largest factor by which the turns scale a point

    static LandingBounds Of(const RenderState& state, int steps)
    {
        const double slope = state.wedgeSlope;
        const double c = state.stepCos;
        const double s = state.stepSin;
        const double length = std::sqrt(c * c + s * s);
        const double perStep = std::max(length, 1 / length) * (1 + std::ldexp(1.0, -20));
        return { std::sqrt(1 + slope * slope) * (1 + 1e-12),
            std::pow(perStep, std::max(steps, 1)) };
    }
    // No pixel that the row at r paints lies this far from the centre or further.
    double Farthest(double r) const { return r * slopeLength * drift + kTruncationSlack; }
    // Every pixel that a sample at distance d from the apex paints lies
    // further from the centre than this.
    double Nearest(double d) const { return d / drift - kTruncationSlack; }
    // A sample further from the apex than this paints no pixel nearer the
    // centre than distance.
    double ReachingInside(double distance) const
    {
        return (distance + kTruncationSlack) * drift + 1e-6;
    }
};

// Rows by index: the row at index i lies at r = i / 2.
float RowRadius(int index)
{
    return static_cast<float>(index) * 0.5f;
}

// The samples in the row at index i: floor(2 r wedgeSlope) + 1.
std::int64_t SamplesInRow(int index, float slope)
{
    return static_cast<std::int64_t>(2 * double(RowRadius(index)) * double(slope)) + 1;
}

class SharedSweep
{
public:
    SharedSweep(const RenderState& state, const Image& source, Image& target, int ranges,
        SweepRows rows, SweepWatch* watch)
        : state_(state)
        , target_(target)
        , rows_(rows)
        , rangeCount_(ranges)
        , view_(ViewOf(
              state, source.canvas, source.Width(), target.canvas, target.Width(), target.Height()))
        , zonePainted_(std::make_unique<std::atomic<bool>[]>(std::size_t(ranges)))
        , partsDone_(std::make_unique<std::atomic<int>[]>(std::size_t(ranges)))
        , watch_(watch)
    {
        zonePainted_[0].store(true, std::memory_order_relaxed); // range 0 has no zone
        const int steps = std::max(0, (state.facetCount + 1) / 2);
        bounds_ = LandingBounds::Of(state, steps);
        SplitRows(2 * view_.sourceHalfWidth + 1);
        if (watch_)
            TellWatch();
    }

    // Paints black the range's band of the kaleidoscope's rows.
    void FillBand(int range)
    {
        const int height = target_.Height();
        const int first = int(std::int64_t(height) * range / rangeCount_);
        const int end = int(std::int64_t(height) * (range + 1) / rangeCount_);
        const std::uint32_t black = Canvas::StoredColour(kBlack);
        for (int y = first; y < end; ++y)
            std::fill(target_.ScanLine(y), target_.ScanLine(y) + target_.Width(), black);
        if (filled_.fetch_add(1, std::memory_order_acq_rel) + 1 == rangeCount_ && watch_)
            watch_->Filled();
        filled_.notify_all();
    }

    void WaitUntilFilled()
    {
        for (int seen = filled_.load(std::memory_order_acquire); seen < rangeCount_;
             seen = filled_.load(std::memory_order_acquire))
            filled_.wait(seen, std::memory_order_acquire);
    }

    // A range's thread: first the range's rows outside its zone; then,
    // once the range's own zone painting is done (by the thread before),
    // the zone painting of the next range. A stop asked through the watch
    // ends either painting after the row under way.
    void PaintRange(int range, const std::function<void(double)>& progress)
    {
        const Range& own = ranges_[std::size_t(range)];
        int rowsSincePump = 0;
        for (int i = own.first; i < own.end && !Stopping(); ++i) {
            const float r = RowRadius(i);
            const RowSamples samples { .farEdge = double(r) * double(state_.wedgeSlope) };
            if (own.zone.radiusSquared == 0 || bounds_.Nearest(r) >= own.zoneRadius)
                PaintRow(rows_, state_, view_, r, samples, SourceToTarget<> { view_ });
            else
                PaintRow(rows_, state_, view_, r, samples,
                    SourceToTarget<OutsideZone> { view_, OutsideZone { own.zone } });
            const std::int64_t inRow = SamplesInRow(i, state_.wedgeSlope);
            painted_.fetch_add(inRow, std::memory_order_relaxed);
            if (watch_)
                watch_->RowsPainted(range, RowRadius(i + 1), inRow);
            if (progress && ++rowsSincePump == 15) {
                rowsSincePump = 0;
                progress(double(painted_.load(std::memory_order_relaxed)) / double(totalSamples_));
            }
        }
        if (watch_)
            watch_->RangeFirstPaintingDone(range);
        PartDone(range);

        if (range + 1 < rangeCount_) {
            std::atomic<bool>& ownZone = zonePainted_[std::size_t(range)];
            while (!ownZone.load(std::memory_order_acquire))
                ownZone.wait(false, std::memory_order_acquire);
            PaintZone(range + 1);
            std::atomic<bool>& nextZone = zonePainted_[std::size_t(range) + 1];
            nextZone.store(true, std::memory_order_release);
            nextZone.notify_all();
            PartDone(range + 1);
        }
    }

private:
    bool Stopping() const { return watch_ && watch_->StopRequested(); }

    // Range j's rows again, now only the pixels in its zone, in the
    // sweep's order: the samples that can reach it, near its inner edge.
    // Every row before the range has painted its zone by now.
    void PaintZone(int range)
    {
        const Range& own = ranges_[std::size_t(range)];
        const double reach = bounds_.ReachingInside(own.zoneRadius);
        for (int i = own.first; i < own.end && double(RowRadius(i)) <= reach && !Stopping(); ++i) {
            const float r = RowRadius(i);
            const double rr = r;
            const RowSamples samples { .farEdge = rr * double(state_.wedgeSlope),
                .lastT = std::sqrt(reach * reach - rr * rr) };
            PaintRow(rows_, state_, view_, r, samples,
                SourceToTarget<InsideZone> { view_, InsideZone { own.zone } });
        }
    }

    // A range is done once both its paintings are, which two threads do
    // (range 0 has no zone: one painting).
    void PartDone(int range)
    {
        const int parts = range > 0 ? 2 : 1;
        if (partsDone_[std::size_t(range)].fetch_add(1, std::memory_order_acq_rel) + 1 == parts
            && watch_)
            watch_->RangeDone(range);
    }

    // Where each range's writes can land, for the watch to tell finished
    // pixels from pixels still to be painted.
    void TellWatch()
    {
        std::vector<SweepWatch::RangeBounds> bounds;
        for (const Range& range : ranges_) {
            SweepWatch::RangeBounds& own = bounds.emplace_back();
            if (range.end > range.first) {
                own.nearestOfFirstRow = bounds_.Nearest(RowRadius(range.first));
                own.farthestOfLastRow = bounds_.Farthest(RowRadius(range.end - 1));
            }
            own.zoneRadius = range.zoneRadius;
            own.zoneRadiusSquared = range.zone.radiusSquared;
        }
        watch_->Begin(std::move(bounds), totalSamples_, bounds_.drift, kTruncationSlack);
    }

    struct Range
    {
        int first = 0; // row indexes first .. end - 1
        int end = 0;
        Zone zone {}; // radiusSquared 0: no zone
        double zoneRadius = 0;
    };

    // Ranges of consecutive rows, innermost first, and the zone of each,
    // split so that the threads end together: thread j paints range j's
    // samples and range j + 1's zone samples, the last thread its range's
    // samples alone.
    void SplitRows(int rowCount)
    {
        // before[i]: the samples of the rows before row i.
        std::vector<std::int64_t> before(std::size_t(rowCount) + 1, 0);
        std::int64_t total = 0;
        for (int i = 0; i < rowCount; ++i) {
            total += SamplesInRow(i, state_.wedgeSlope);
            before[std::size_t(i) + 1] = total;
        }
        totalSamples_ = total > 0 ? total : 1;

        // The work of the threads up to j when range j ends before row end,
        // the zone paintings of the ranges ending before it taken as placed.
        std::int64_t zonesBefore = 0;
        const auto workUpTo = [&](int end) {
            return before[std::size_t(end)] + zonesBefore + ZoneSamples(end, rowCount);
        };
        // The whole work, estimated with ranges of equal samples.
        std::int64_t work = totalSamples_;
        for (int j = 1; j < rangeCount_; ++j) {
            const auto goal = totalSamples_ * j / rangeCount_;
            const auto end = std::lower_bound(before.begin(), before.end(), goal) - before.begin();
            work += ZoneSamples(int(end), rowCount);
        }

        ranges_.resize(std::size_t(rangeCount_));
        int first = 0;
        for (int j = 0; j < rangeCount_; ++j) {
            int end = rowCount;
            if (j < rangeCount_ - 1) {
                // The first row end from which the threads up to j have
                // their share of the work (it grows with end).
                const std::int64_t goal = work * (j + 1) / rangeCount_;
                int low = first;
                int high = rowCount;
                while (low < high) {
                    const int middle = low + (high - low) / 2;
                    if (workUpTo(middle) < goal)
                        low = middle + 1;
                    else
                        high = middle;
                }
                end = low;
                zonesBefore += ZoneSamples(end, rowCount);
            }
            Range& range = ranges_[std::size_t(j)];
            range.first = first;
            range.end = end;
            range.zone = Zone { view_.target, static_cast<int>(view_.targetHalfWidth),
                static_cast<int>(view_.targetHalfHeight), 0 };
            if (first > 0) {
                range.zoneRadius = ZoneRadius(first);
                range.zone.radiusSquared
                    = static_cast<std::int64_t>(std::ceil(range.zoneRadius * range.zoneRadius));
            }
            first = end;
        }
    }

    // The zone's radius of a range beginning at row first (> 0): every
    // earlier row lands nearer than the last of them.
    double ZoneRadius(int first) const { return bounds_.Farthest(RowRadius(first - 1)); }

    // The samples that the zone painting of a range beginning at row first
    // takes (PaintZone), up to the last of rowCount rows.
    std::int64_t ZoneSamples(int first, int rowCount) const
    {
        if (first == 0)
            return 0;
        const double reach = bounds_.ReachingInside(ZoneRadius(first));
        std::int64_t samples = 0;
        for (int i = first; i < rowCount && double(RowRadius(i)) <= reach; ++i) {
            const double r = RowRadius(i);
            const auto zoneRow
                = static_cast<std::int64_t>(2 * std::sqrt(reach * reach - r * r)) + 1;
            samples += std::min(SamplesInRow(i, state_.wedgeSlope), zoneRow);
        }
        return samples;
    }

    const RenderState& state_;
    Image& target_;
    SweepRows rows_;
    int rangeCount_;
    SweepView view_;
    LandingBounds bounds_ {};
    std::vector<Range> ranges_;
    std::int64_t totalSamples_ = 1;
    std::atomic<std::int64_t> painted_ { 0 };
    std::atomic<int> filled_ { 0 };
    // Whether range j's zone painting is done (range 0's from the start).
    std::unique_ptr<std::atomic<bool>[]> zonePainted_;
    std::unique_ptr<std::atomic<int>[]> partsDone_; // of the range's two paintings

    SweepWatch* watch_;
};

// Tells the watch, however the sweep leaves, that it has ended.
class EndOfSweep
{
public:
    explicit EndOfSweep(SweepWatch* watch)
        : watch_(watch)
    { }
    ~EndOfSweep()
    {
        if (watch_)
            watch_->End();
    }
    EndOfSweep(const EndOfSweep&) = delete;
    EndOfSweep& operator=(const EndOfSweep&) = delete;

private:
    SweepWatch* watch_;
};

} // namespace

void RunKaleidoscopeSweepOnThreads(RenderState& state, const Image& source, Image& target,
    int threads, SweepRows rows, const std::function<void(double)>& progress, SweepWatch* watch)
{
    const EndOfSweep ending(watch);
    if (watch && watch->StopRequested())
        state.stopFlag = 1;
    StartSweep(state);
    const int halfWidth = source.Width() / 2;
    state.sweepR = 0;
    if (state.stopFlag == 1 || halfWidth >= kMaxSharedRows)
        threads = 1;
    // A thread for fewer than a few rows costs more than it saves.
    threads = std::clamp(threads, 1, std::max(1, (2 * halfWidth + 1) / 4));

    SharedSweep sweep(state, source, target, threads, rows, watch);
    if (state.stopFlag == 1) {
        sweep.FillBand(0);
        return;
    }

    // The ranges whose thread could not be started are painted on this
    // thread, in order, after its own.
    std::vector<std::jthread> helpers = StartBandThreads(threads, [&sweep](int band) {
        sweep.FillBand(band);
        sweep.WaitUntilFilled();
        sweep.PaintRange(band, {});
    });
    const int started = int(helpers.size()) + 1;
    sweep.FillBand(0);
    for (int j = started; j < threads; ++j)
        sweep.FillBand(j);
    sweep.WaitUntilFilled();
    sweep.PaintRange(0, progress);
    for (int j = started; j < threads; ++j)
        sweep.PaintRange(j, {});
    helpers.clear(); // joins

    if (progress)
        progress(1.0);
    state.sweepR = static_cast<float>(halfWidth) + 0.5f;
}

} // namespace zentriscal
