#include "thread_bands.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <system_error>

namespace zentriscal {

namespace {

int BandStart(int count, int threads, int band)
{
    return int(std::int64_t(count) * band / threads);
}

} // namespace

std::vector<std::jthread> StartBandThreads(int threads, const std::function<void(int band)>& job)
{
    std::vector<std::jthread> helpers;
    helpers.reserve(std::size_t(std::max(threads - 1, 0)));
    try {
        for (int band = 1; band < threads; ++band)
            helpers.emplace_back(job, band);
    } catch (const std::system_error&) {
        // No more threads: the caller works on the rest.
    }
    return helpers;
}

void ForEachBandOnThreads(int count, int threads, const std::function<void(int, int)>& work)
{
    threads = std::clamp(threads, 1, std::max(count, 1));
    const auto workOn = [&](int band) {
        work(BandStart(count, threads, band), BandStart(count, threads, band + 1));
    };
    const std::vector<std::jthread> helpers = StartBandThreads(threads, workOn);
    workOn(0);
    for (int band = int(helpers.size()) + 1; band < threads; ++band)
        workOn(band);
}

BandPool::BandPool(int threads)
    : threads_(std::max(threads, 1))
{
    helpers_.reserve(std::size_t(threads_ - 1));
    try {
        for (int band = 1; band < threads_; ++band)
            helpers_.emplace_back([this, band] { Help(band); });
    } catch (const std::system_error&) {
        // No more threads: the calling thread works on their bands.
    }
}

BandPool::~BandPool()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    started_.notify_all();
    helpers_.clear(); // joins them
}

void BandPool::WorkOn()
{
    // Pieces are taken in turn, so that a thread the system keeps waiting
    // (beside a reader or a writer on the same cores) holds up no other.
    for (;;) {
        const int piece = nextPiece_.fetch_add(1, std::memory_order_relaxed);
        if (piece >= pieces_)
            return;
        (*work_)(BandStart(count_, pieces_, piece), BandStart(count_, pieces_, piece + 1));
    }
}

void BandPool::Help(int band)
{
    std::uint64_t done = 0; // the last call this helper took part in
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            started_.wait(lock, [&] { return ending_ || call_ != done; });
            if (ending_)
                return;
            done = call_;
            if (band >= bands_)
                continue; // fewer bands than helpers in this call
        }
        std::exception_ptr failure;
        try {
            WorkOn();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            if (failure && !failure_)
                failure_ = std::move(failure);
            --pending_;
        }
        finished_.notify_all();
    }
}

void BandPool::ForEach(int count, const std::function<void(int first, int end)>& work)
{
    const int bands = std::clamp(threads_, 1, std::max(count, 1));
    const int helped = std::min(bands - 1, int(helpers_.size()));
    {
        const std::lock_guard lock(mutex_);
        work_ = &work;
        count_ = count;
        bands_ = bands;
        pending_ = helped;
        pieces_ = std::clamp(count, 1, bands * kPiecesPerBand); // one empty piece for none
        nextPiece_.store(0, std::memory_order_relaxed);
        failure_ = nullptr;
        ++call_;
    }
    if (helped > 0)
        started_.notify_all();
    std::exception_ptr failure;
    try {
        WorkOn();
    } catch (...) {
        failure = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return pending_ == 0; });
    if (!failure)
        failure = failure_;
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zentriscal
