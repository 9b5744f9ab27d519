#pragma once

#include <functional>

namespace zentriscal {

// Runs work over the items 0 .. count - 1 split into `threads` bands of
// consecutive items, each band on a thread of its own; the calling thread
// takes the first band and returns once every band is done. A band whose
// thread cannot be started is worked on the calling thread.
void ForEachBandOnThreads(
    int count, int threads, const std::function<void(int first, int end)>& work);

} // namespace zentriscal
