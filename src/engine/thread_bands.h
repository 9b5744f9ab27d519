#pragma once

#include <functional>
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

} // namespace zentriscal
