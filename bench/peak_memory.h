#pragma once

// Memory a benchmark reports beside its times: resident memory of the
// process from /proc/self/status, and the most an operation adds to it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zentriscal::bench {

// Resident memory of the process in kB: now, and at its peak since the last
// ResetPeak().
inline long StatusField(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    return -1;
}
inline bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// Runs the operation once more, outside the timing, and reports the most
// memory it added to the process.
template <typename Operation> void ReportPeakMemory(benchmark::State& state, Operation operation)
{
    if (!ResetPeak()) {
        state.SetLabel("peak memory not measurable here");
        return;
    }
    const long before = StatusField("VmRSS:");
    operation();
    const long peak = StatusField("VmHWM:");
    state.counters["peak_extra_MB"] = double(peak - before) / 1024.0;
}

} // namespace zentriscal::bench
