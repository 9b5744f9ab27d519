#include "render_job.h"

#include "engine/parallel_sweep.h"
#include "engine/ring_spans.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace zentriscal {

RenderJob::RenderJob(std::shared_ptr<const Image> source, int width, int height)
    : source_(std::move(source))
    , width_(width)
    , height_(height)
{ }

// Each kind of job stops its workers in its own destructor, while its
// stop request still works; here they have ended.
RenderJob::~RenderJob()
{
    Join();
}

void RenderJob::Start()
{
    worker_ = std::jthread([this] {
        try {
            work_.SetSizeUnfilled(width_, height_);
            Paint();
        } catch (...) {
            failure_ = std::current_exception();
        }
        ended_.store(true, std::memory_order_release);
    });
}

void RenderJob::Join()
{
    if (worker_.joinable())
        worker_.join();
}

void RenderJob::Stop()
{
    // A stop asked while the window still shows the render as running
    // counts as a stop, even when the workers have just finished.
    stopRequested_ = true;
    if (!ended_.load(std::memory_order_acquire))
        RequestStop();
    Join();
}

bool RenderJob::Show(Image& shown, std::vector<PixelRect>& changed)
{
    const bool ended = ended_.load(std::memory_order_acquire);
    if (ended)
        Join();
    // A job that failed may not even have its picture.
    if (!(ended && failure_) && shown.Width() == width_ && shown.Height() == height_)
        ShowFinished(shown, changed);
    return ended;
}

namespace {

// Copies the pixels left <= x < right of row y.
void CopySpan(const Image& from, Image& to, int y, int left, int right)
{
    std::memcpy(to.ScanLine(y) + left, from.ScanLine(y) + left,
        std::size_t(right - left) * sizeof(std::uint32_t));
}

// Rows of the changed rectangles: a ring's spans are gathered into bands of
// this many rows, each with one rectangle left of the centre and one right.
constexpr int kBandRows = 16;

class KaleidoscopeJob final : public RenderJob
{
public:
    KaleidoscopeJob(const RenderState& state, std::shared_ptr<const Image> source, int width,
        int height, int threads)
        : RenderJob(std::move(source), width, height)
        , state_(state)
        , threads_(threads)
    {
        // Rings up to the farthest corner, with one to spare.
        const double halfWidth = width / 2 + 1;
        const double halfHeight = height / 2 + 1;
        rings_ = static_cast<int>(std::ceil(std::hypot(halfWidth, halfHeight))) + 2;
        shownRings_.assign(std::size_t(rings_), false);
        Start();
    }
    ~KaleidoscopeJob() override { Stop(); }
    KaleidoscopeJob(const KaleidoscopeJob&) = delete;
    KaleidoscopeJob& operator=(const KaleidoscopeJob&) = delete;

    int Percent() const override { return static_cast<int>(100 * watch_.Fraction()); }

private:
    void Paint() override
    {
        state_.stopFlag = 0;
        RunKaleidoscopeSweepOnThreads(
            state_, *source_, work_, threads_, SweepRows::Batched, {}, &watch_);
    }

    void RequestStop() override { watch_.RequestStop(); }

    void ShowFinished(Image& shown, std::vector<PixelRect>& changed) override
    {
        const std::vector<bool> finished = watch_.FinishedRings(rings_);
        for (int d = 0; d < rings_;) {
            if (!finished[std::size_t(d)] || shownRings_[std::size_t(d)]) {
                ++d;
                continue;
            }
            int end = d;
            while (end < rings_ && finished[std::size_t(end)] && !shownRings_[std::size_t(end)])
                shownRings_[std::size_t(end++)] = true;
            CopyRings(shown, d, end, changed);
            d = end;
        }
    }

    // Copies the rings inner .. outer - 1 and notes their bands.
    void CopyRings(Image& shown, int inner, int outer, std::vector<PixelRect>& changed) const
    {
        const int width = Width();
        const int centreX = width / 2;
        const int centreY = Height() / 2;
        PixelRect left {};
        PixelRect right {};
        int band = -1;
        const auto flush = [&] {
            for (const PixelRect& rect : { left, right })
                if (rect.Right > rect.Left)
                    changed.push_back(rect);
            left = right = PixelRect {};
        };
        ForEachRingSpan(
            width, Height(), centreX, centreY, inner, outer, [&](int y, int from, int to) {
                CopySpan(work_, shown, y, from, to);
                if (y / kBandRows != band) {
                    flush();
                    band = y / kBandRows;
                }
                PixelRect& rect = from < centreX ? left : right;
                if (rect.Right <= rect.Left) {
                    rect = Rect(from, y, to, y + 1);
                } else {
                    rect.Left = std::min(rect.Left, from);
                    rect.Right = std::max(rect.Right, to);
                    rect.Bottom = y + 1;
                }
            });
        flush();
    }

    RenderState state_;
    int threads_;
    SweepWatch watch_;
    int rings_ = 0;
    std::vector<bool> shownRings_;
};

// Rows painted between two looks at the stop request.
constexpr int kFillBandRows = 32;

class RowsJob final : public RenderJob
{
public:
    RowsJob(
        std::shared_ptr<const Image> source, int width, int height, int threads, RowPainter paint)
        : RenderJob(std::move(source), width, height)
        , paint_(std::move(paint))
        , threads_(threads)
    {
        Start();
    }
    ~RowsJob() override { Stop(); }
    RowsJob(const RowsJob&) = delete;
    RowsJob& operator=(const RowsJob&) = delete;

    int Percent() const override
    {
        const int height = Height();
        return height > 0 ? 100 * rowsDone_.load(std::memory_order_relaxed) / height : 100;
    }

private:
    void Paint() override
    {
        const int height = Height();
        for (int row = 0; row < height && !stop_.load(std::memory_order_relaxed);) {
            const int end = std::min(row + kFillBandRows, height);
            paint_(*source_, work_, row, end, threads_);
            rowsDone_.store(end, std::memory_order_release);
            row = end;
        }
    }

    void RequestStop() override { stop_.store(true, std::memory_order_relaxed); }

    // Rows above the painted ones are finished; the rest keep what the
    // shown picture held.
    void ShowFinished(Image& shown, std::vector<PixelRect>& changed) override
    {
        const int done = rowsDone_.load(std::memory_order_acquire);
        if (done <= rowsShown_)
            return;
        for (int y = rowsShown_; y < done; ++y)
            CopySpan(work_, shown, y, 0, Width());
        changed.push_back(Rect(0, rowsShown_, Width(), done));
        rowsShown_ = done;
    }

    RowPainter paint_;
    int threads_;
    std::atomic<bool> stop_ { false };
    std::atomic<int> rowsDone_ { 0 };
    int rowsShown_ = 0;
};

} // namespace

std::unique_ptr<RenderJob> StartKaleidoscopeJob(const RenderState& state,
    std::shared_ptr<const Image> source, int width, int height, int threads)
{
    return std::make_unique<KaleidoscopeJob>(state, std::move(source), width, height, threads);
}

std::unique_ptr<RenderJob> StartRowsJob(
    std::shared_ptr<const Image> source, int width, int height, int threads, RowPainter paint)
{
    return std::make_unique<RowsJob>(std::move(source), width, height, threads, std::move(paint));
}

} // namespace zentriscal
