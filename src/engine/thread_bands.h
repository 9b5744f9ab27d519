#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zentriscal {

// Starts job(1), job(2), ... job(threads - 1), each on a thread of its own,
// for as many as the system lets start. The threads are joined when the
// returned list is destroyed; bands from list.size() + 1 on were not started,
// and the caller works on them itself (band 0 is always the caller's).
std::vector<std::jthread> StartBandThreads(int threads, const std::function<void(int band)>& job);

// Runs work over the items 0 .. count - 1 split into `threads` bands of
// consecutive items, each band on a thread of its own; the calling thread
// takes the first band and returns once every band is done. A band whose
// thread cannot be started is worked on the calling thread.
void ForEachBandOnThreads(
    int count, int threads, const std::function<void(int first, int end)>& work);

// Threads that stay for a run of many frames: ForEach shares the items among
// them without starting a thread each time (a 1080p frame is painted in a
// few milliseconds; starting threads several times a frame cost a good share
// of that). The items are cut into pieces of consecutive items, a few for
// each thread, which the threads take in turn: a thread that the system
// keeps waiting holds up no other. The helpers wait for work between calls
// and end with the pool. Not for two callers at once.
class BandPool
{
public:
    // `threads` bands at most: the calling thread and threads - 1 helpers,
    // as many as the system lets start.
    explicit BandPool(int threads);
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    // The bands work is shared into.
    int Threads() const { return threads_; }

    // Calls work(first, end) over pieces that together hold each of the
    // items 0 .. count - 1 once, at most kPiecesPerBand * Threads() of them,
    // the calling thread working beside the helpers. The first exception of
    // a thread reaches the caller once every piece is done (a thread whose
    // piece failed takes no more; the others take the rest).
    void ForEach(int count, const std::function<void(int first, int end)>& work);

    static constexpr int kPiecesPerBand = 8;

private:
    void Help(int band);
    void WorkOn();

    int threads_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    const std::function<void(int, int)>* work_ = nullptr;
    int count_ = 0;
    int bands_ = 0; // of the current call
    std::uint64_t call_ = 0; // counts calls, so that a helper takes each once
    int pending_ = 0; // helper bands of the current call not yet done
    int pieces_ = 0; // of the current call
    std::atomic<int> nextPiece_ = 0;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::vector<std::jthread> helpers_;
};

} // namespace zentriscal
