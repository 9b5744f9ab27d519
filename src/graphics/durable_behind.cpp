/*
 * Runs fdatasync on a background thread, steered by flags that share one mutex and condition
 * variable; a failure, once recorded, stays.
 */
#include "durable_behind.h"

#include <unistd.h>

namespace zentriscal {

DurableBehind::DurableBehind(int fd)
    : fd_(fd)
    , thread_([this] { Run(); })
{ }

DurableBehind::~DurableBehind()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DurableBehind::Ask()
{
    {
        const std::lock_guard lock(mutex_);
        asked_ = true;
    }
    changed_.notify_all();
}

bool DurableBehind::Finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !asked_ && !running_; });
    return !failed_;
}

void DurableBehind::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return asked_ || ending_; });
        // Ending wins over asking: a flush asked for but not begun is dropped, so call Finish
        // before destruction.
        if (ending_)
            return;
        // Cleared before the flush, so an ask made while it runs brings another.
        asked_ = false;
        running_ = true;
        lock.unlock();
        const bool flushed = ::fdatasync(fd_) == 0;
        lock.lock();
        running_ = false;
        failed_ = failed_ || !flushed;
        changed_.notify_all();
    }
}

} // namespace zentriscal
