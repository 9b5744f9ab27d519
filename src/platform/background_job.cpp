/*
 * Carries a job from the caller's thread to a pool thread and its outcome back: Run counts the
 * job, a worker runs it, and a call queued to the application object takes it off the count and
 * passes the failure to finished through Dispatch. The free functions forward to the instance that
 * App() holds.
 */
#include "background_job.h"

#include "application.h"
#include "dispatch.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>

namespace zentriscal {

BackgroundWork::BackgroundWork() = default;
BackgroundWork::~BackgroundWork() = default;

void BackgroundWork::WaitForAll()
{
    // waitForDone also ends the idle workers, so no thread outlives the call.
    workers_.waitForDone();
}

void BackgroundWork::Run(
    std::function<void()> work, std::function<void(std::exception_ptr failure)> finished)
{
    // A plain int, lowered again on the application object's thread, so Run must be called on that
    // thread too.
    ++running_;
    workers_.start([this, work = std::move(work), finished = std::move(finished)]() mutable {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued to the application object, which lives on the window's thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, finished = std::move(finished), failure] {
                // Lowered before finished runs, so a finished step that reads Running() no longer
                // counts its own job.
                --running_;
                Dispatch([&] { finished(failure); });
            },
            Qt::QueuedConnection);
    });
}

void WaitForBackgroundWork()
{
    App().Background().WaitForAll();
}

void RunInBackground(
    std::function<void()> work, std::function<void(std::exception_ptr failure)> finished)
{
    App().Background().Run(std::move(work), std::move(finished));
}

int BackgroundJobsRunning()
{
    return App().Background().Running();
}

} // namespace zentriscal
