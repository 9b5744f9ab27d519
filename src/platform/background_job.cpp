#include "background_job.h"

#include "dispatch.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdlib>
#include <memory>

namespace zentriscal {

namespace {

int jobsRunning = 0;

void WaitAtExit()
{
    WaitForBackgroundWork();
}

// The workers: created on first use, waited for at exit.
QThreadPool& Workers()
{
    static QThreadPool* workers = [] {
        auto* pool = new QThreadPool();
        std::atexit(WaitAtExit);
        return pool;
    }();
    return *workers;
}

} // namespace

void WaitForBackgroundWork()
{
    // waitForDone also ends the idle workers, so no thread outlives the call.
    Workers().waitForDone();
}

void RunInBackground(
    std::function<void()> work, std::function<void(std::exception_ptr failure)> finished)
{
    ++jobsRunning;
    Workers().start([work = std::move(work), finished = std::move(finished)]() mutable {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued to the application object, which lives on the window's thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [finished = std::move(finished), failure] {
                --jobsRunning;
                Dispatch([&] { finished(failure); });
            },
            Qt::QueuedConnection);
    });
}

int BackgroundJobsRunning()
{
    return jobsRunning;
}

} // namespace zentriscal
