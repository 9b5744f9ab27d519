/*
 * Turns the progress reports of the painting threads into a share painted and a list of finished
 * rings. Begin sets up one progress slot per range and must come before any report, since the
 * reports index those slots. FinishedRings works backwards: it gathers the distances where writes
 * may still land and calls a ring finished when none of them reaches it.
 */
#include "sweep_watch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zentriscal {

namespace {

// Room on either side of a bound, for the rings' own whole-pixel steps.
constexpr double kMargin = 1;

// Whether the writes between distances near and far (far excluded) can land
// on ring d, whose pixels lie from d to d + 1.
bool Reaches(double near, double far, int d)
{
    // With the margin, a span from 8 to 20 reaches rings 7 to 20: ring 6 fails because 6 + 2 is
    // not above 8.
    const double first = d;
    return near < far && first + 1 + kMargin > near && first - kMargin < far;
}

} // namespace

double SweepWatch::Fraction() const
{
    if (!begun_.load(std::memory_order_acquire))
        return 0;
    const double painted = double(painted_.load(std::memory_order_relaxed));
    return std::clamp(painted / double(totalSamples_), 0.0, 1.0);
}

std::vector<bool> SweepWatch::FinishedRings(int rings) const
{
    std::vector<bool> finished(std::size_t(std::max(rings, 0)), false);
    if (ended_.load(std::memory_order_acquire)) {
        finished.assign(finished.size(), true);
        return finished;
    }
    if (!begun_.load(std::memory_order_acquire) || !filled_.load(std::memory_order_acquire))
        return finished;

    // Where the writes still to come can land: distances [near, far).
    std::vector<std::pair<double, double>> open;
    for (std::size_t k = 0; k < ranges_.size(); ++k) {
        const RangeBounds& range = ranges_[k];
        const Progress& progress = progress_[k];
        if (progress.done.load(std::memory_order_acquire))
            continue;
        if (!progress.firstPaintingDone.load(std::memory_order_acquire)) {
            // A stale row is smaller, which only widens the open span, so a ring may be reported
            // late but not early.
            const double next = progress.nextRow.load(std::memory_order_acquire);
            const double zoneEdge = std::sqrt(double(range.zoneRadiusSquared));
            open.emplace_back(
                std::max(next / drift_ - slack_, zoneEdge - kMargin), range.farthestOfLastRow);
        }
        // The zone is painted separately, so its span stays open until the whole range is done,
        // even once the first painting has ended.
        if (range.zoneRadiusSquared > 0)
            open.emplace_back(range.nearestOfFirstRow,
                std::min(range.zoneRadius + kMargin, range.farthestOfLastRow));
    }
    for (int d = 0; d < rings; ++d)
        finished[std::size_t(d)] = std::none_of(open.begin(), open.end(),
            [d](const auto& span) { return Reaches(span.first, span.second, d); });
    return finished;
}

void SweepWatch::Begin(std::vector<RangeBounds> ranges, std::int64_t totalSamples, double drift,
    double truncationSlack)
{
    // Sized before the next line moves the ranges away.
    progress_ = std::make_unique<Progress[]>(ranges.size());
    ranges_ = std::move(ranges);
    totalSamples_ = std::max<std::int64_t>(totalSamples, 1);
    drift_ = drift;
    slack_ = truncationSlack;
    begun_.store(true, std::memory_order_release);
}

void SweepWatch::RowsPainted(int range, float row, std::int64_t samples)
{
    painted_.fetch_add(samples, std::memory_order_relaxed);
    // Release order lets a reader that sees this row also see the pixels written before it.
    progress_[std::size_t(range)].nextRow.store(row, std::memory_order_release);
}

void SweepWatch::RangeFirstPaintingDone(int range)
{
    progress_[std::size_t(range)].firstPaintingDone.store(true, std::memory_order_release);
}

void SweepWatch::RangeDone(int range)
{
    Progress& progress = progress_[std::size_t(range)];
    progress.firstPaintingDone.store(true, std::memory_order_release);
    progress.done.store(true, std::memory_order_release);
}

} // namespace zentriscal
