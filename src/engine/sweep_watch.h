#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zentriscal {

// A kaleidoscope sweep shared among threads (parallel_sweep.h), seen from
// another thread while it runs: that thread may ask it to stop, and may
// read how far it has come and which pixels of the kaleidoscope are
// finished, so that it can show them while the rest is painted.
//
// The pixels of the kaleidoscope are taken in rings about its centre: ring d
// holds the pixels whose distance from the centre (in whole pixels, as the
// sweep measures it) is at least d and less than d + 1. A ring is finished
// once no write of the sweep can land on it any more; from then on its
// pixels in the kaleidoscope keep their colour and may be read from any
// thread. One watch serves one sweep.
class SweepWatch
{
public:
    SweepWatch() = default;
    SweepWatch(const SweepWatch&) = delete;
    SweepWatch& operator=(const SweepWatch&) = delete;

    // Asks the sweep to end after the rows under way; what it painted so far
    // stays in the kaleidoscope. Any thread may ask, at any time.
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

    // The share of the sweep's samples painted so far, 0 to 1.
    double Fraction() const;
    // Whether the sweep has returned, run to its end or stopped.
    bool Ended() const { return ended_.load(std::memory_order_acquire); }

    // For each ring 0 .. rings - 1, whether it is finished. Nothing is
    // finished before the sweep has painted the kaleidoscope black; after it
    // has ended, every ring is, stopped or not.
    std::vector<bool> FinishedRings(int rings) const;

    // What the sweep tells its watch. How a range of rows paints is
    // described in parallel_sweep.h: first its rows outside its zone, then,
    // on the thread of the range before it once every earlier range is
    // done, its rows inside the zone; the two may end in either order.
    struct RangeBounds
    {
        double nearestOfFirstRow = 0; // no write of the range lands nearer
        double farthestOfLastRow = 0; // nor this far or further
        double zoneRadius = 0; // 0: no zone
        std::int64_t zoneRadiusSquared = 0; // the zone: distance^2 < this
    };
    // The sweep's ranges and its total of samples, before any thread paints;
    // nearest(r) bounds how near the centre a row at r can land.
    void Begin(std::vector<RangeBounds> ranges, std::int64_t totalSamples, double drift,
        double truncationSlack);
    // The kaleidoscope has been painted black.
    void Filled() { filled_.store(true, std::memory_order_release); }
    // Range j has painted every row before `row` outside its zone (row as a
    // radius), or every row it has.
    void RowsPainted(int range, float row, std::int64_t samples);
    void RangeFirstPaintingDone(int range);
    void RangeDone(int range);
    void End() { ended_.store(true, std::memory_order_release); }

private:
    struct Progress
    {
        std::atomic<float> nextRow { 0 };
        std::atomic<bool> firstPaintingDone { false };
        std::atomic<bool> done { false };
    };

    std::atomic<bool> stop_ { false };
    std::atomic<bool> begun_ { false };
    std::atomic<bool> filled_ { false };
    std::atomic<bool> ended_ { false };
    std::atomic<std::int64_t> painted_ { 0 };
    // Written by Begin before begun_ is set, read only after it is seen.
    std::vector<RangeBounds> ranges_;
    std::unique_ptr<Progress[]> progress_;
    std::int64_t totalSamples_ = 1;
    double drift_ = 1;
    double slack_ = 0;
};

} // namespace zentriscal
