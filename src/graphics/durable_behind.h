#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zentriscal {

// Makes what has been written to a file durable on a thread of its own
// (fdatasync), whenever asked, while the writer goes on writing. A disk
// takes about as long to make a file durable as to take it, so a large
// file's fsync at its end otherwise waits for all of it; asked along the
// way, it waits only for the last part.
class DurableBehind
{
public:
    // The descriptor stays open until this is destroyed. Throws
    // std::system_error when no thread can be started.
    explicit DurableBehind(int fd);
    // Waits for a flush under way.
    ~DurableBehind();
    DurableBehind(const DurableBehind&) = delete;
    DurableBehind& operator=(const DurableBehind&) = delete;

    // Asks for a flush of everything written so far (asks made while one
    // runs make one more).
    void Ask();
    // Waits until every flush asked for has run; false when one failed
    // (its error is not reported again to a later fsync of the file).
    bool Finish();

private:
    void Run();

    int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;
    bool running_ = false;
    bool failed_ = false;
    bool ending_ = false;
    std::jthread thread_; // started last, joined first
};

} // namespace zentriscal
