// The pool of threads that stays for a run's frames: the same bands as
// ForEachBandOnThreads, call after call, every item worked once, and a
// band's exception handed to the caller once every band is done.

#include "engine/thread_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zentriscal::test {
namespace {

using Bands = std::set<std::pair<int, int>>;

Bands BandsOfForEach(int count, int threads)
{
    std::mutex mutex;
    Bands bands;
    ForEachBandOnThreads(count, threads, [&](int first, int end) {
        const std::lock_guard lock(mutex);
        bands.emplace(first, end);
    });
    return bands;
}

TEST(BandPool, SharesEveryCallIntoTheBandsOfForEachBandOnThreads)
{
    for (const int threads : { 1, 2, 3, 8 }) {
        BandPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        // Many calls in a row, with fewer items than threads among them.
        for (const int count : { 1080, 7, 2, 1, 0, 1080, 541 }) {
            std::mutex mutex;
            Bands bands;
            std::vector<int> worked(std::size_t(count), 0);
            pool.ForEach(count, [&](int first, int end) {
                const std::lock_guard lock(mutex);
                bands.emplace(first, end);
                for (int item = first; item < end; ++item)
                    ++worked[std::size_t(item)];
            });
            EXPECT_EQ(bands, BandsOfForEach(count, threads)) << count << " items, " << threads;
            EXPECT_TRUE(std::all_of(worked.begin(), worked.end(), [](int n) { return n == 1; }))
                << count << " items, " << threads << " threads";
        }
    }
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
