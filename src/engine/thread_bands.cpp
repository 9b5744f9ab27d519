#include "thread_bands.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace zentriscal {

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
    const auto bandStart
        = [count, threads](int band) { return int(std::int64_t(count) * band / threads); };
    const auto workOn = [&](int band) { work(bandStart(band), bandStart(band + 1)); };
    const std::vector<std::jthread> helpers = StartBandThreads(threads, workOn);
    workOn(0);
    for (int band = int(helpers.size()) + 1; band < threads; ++band)
        workOn(band);
}

} // namespace zentriscal
