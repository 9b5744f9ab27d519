// The pool of threads that stays for a run's frames: every item worked once,
// call after call, in pieces the threads take in turn, and a piece's
// exception handed to the caller once the pieces under way are done.

#include "engine/thread_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace zentriscal::test {
namespace {

using Bands = std::set<std::pair<int, int>>;

TEST(BandPool, SharesEveryCallIntoPiecesThatHoldEachItemOnce)
{
    for (const int threads : { 1, 2, 3, 8 }) {
        BandPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        // Many calls in a row, with fewer items than threads among them.
        for (const int count : { 1080, 7, 2, 1, 0, 1080, 541 }) {
            std::mutex mutex;
            Bands pieces;
            std::vector<int> worked(std::size_t(count), 0);
            pool.ForEach(count, [&](int first, int end) {
                const std::lock_guard lock(mutex);
                pieces.emplace(first, end);
                for (int item = first; item < end; ++item)
                    ++worked[std::size_t(item)];
            });
            EXPECT_TRUE(std::all_of(worked.begin(), worked.end(), [](int n) { return n == 1; }))
                << count << " items, " << threads << " threads";
            EXPECT_LE(int(pieces.size()), std::max(1, threads * BandPool::kPiecesPerBand))
                << count << " items, " << threads << " threads";
            // Pieces of consecutive items, none empty unless there are none.
            for (const auto& [first, end] : pieces)
                EXPECT_TRUE(first < end || count == 0) << first << ".." << end;
        }
    }
}

TEST(BandPool, AThreadHeldUpOnOneItemHoldsUpNoOther)
{
    // Item 0 waits until every other item is done. With a fixed band for
    // each thread, items 1 to 7 would wait behind it on the same thread; with
    // pieces taken in turn the other thread does them. (The deadline only
    // ends the test that would otherwise wait for ever.)
    BandPool pool(2);
    const int count = 2 * BandPool::kPiecesPerBand;
    std::atomic<int> done = 0;
    int doneWhileHeldUp = -1;
    pool.ForEach(count, [&](int first, int end) {
        for (int item = first; item < end; ++item) {
            if (item == 0) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (done.load() < count - 1 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                doneWhileHeldUp = done.load();
            }
            ++done;
        }
    });
    EXPECT_EQ(doneWhileHeldUp, count - 1);
    EXPECT_EQ(done, count);
}

TEST(BandPool, AFailingBandReachesTheCallerAfterEveryBandIsDoneAndThePoolGoesOn)
{
    BandPool pool(3);
    for (const int failing : { 0, 1, 2 }) {
        std::atomic<int> done = 0;
        EXPECT_THROW(pool.ForEach(3,
                         [&](int first, int) {
                             if (first == failing)
                                 throw std::runtime_error("band failed");
                             ++done;
                         }),
            std::runtime_error)
            << "band " << failing;
        EXPECT_EQ(done, 2) << "band " << failing;
    }
    std::atomic<int> items = 0;
    pool.ForEach(100, [&](int first, int end) { items += end - first; });
    EXPECT_EQ(items, 100);
}

} // namespace
} // namespace zentriscal::test
