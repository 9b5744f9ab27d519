#include "thread_bands.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace zentriscal {

void ForEachBandOnThreads(int count, int threads, const std::function<void(int, int)>& work)
{
    threads = std::clamp(threads, 1, std::max(count, 1));
    const auto bandStart
        = [count, threads](int band) { return int(std::int64_t(count) * band / threads); };
    std::vector<std::jthread> helpers;
    helpers.reserve(std::size_t(threads));
    int started = 1;
    try {
        for (; started < threads; ++started)
            helpers.emplace_back(work, bandStart(started), bandStart(started + 1));
    } catch (const std::system_error&) { }
    work(bandStart(0), bandStart(1));
    for (int band = started; band < threads; ++band)
        work(bandStart(band), bandStart(band + 1));
}

} // namespace zentriscal
