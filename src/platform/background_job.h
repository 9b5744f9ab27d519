#pragma once

#include <QThreadPool>

#include <exception>
#include <functional>

namespace zentriscal {

// The layer's workers (not the pool Qt scales pictures on) and the jobs
// given to them whose finished step has not yet run. The application object
// holds the one the functions below use (App().Background()).
class BackgroundWork
{
public:
    BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    ~BackgroundWork();

    void Run(std::function<void()> work, std::function<void(std::exception_ptr failure)> finished);
    void WaitForAll();
    int Running() const { return running_; }

private:
    QThreadPool workers_;
    int running_ = 0;
};

// Runs work on a worker thread, away from the window's thread, so that the
// windows repaint and answer the window manager meanwhile; then runs
// finished on the window's thread, from the message loop (a later turn),
// with the failure that work threw or nullptr. finished runs through the
// layer's dispatch (dispatch.h): a failure it throws is shown as a
// handler's. The workers are the layer's own (not the pool Qt scales
// pictures on); the process waits for every one of them when it ends
// normally.
void RunInBackground(
    std::function<void()> work, std::function<void(std::exception_ptr failure)> finished);

// Waits until the work of every job has ended and the workers' threads
// with it; the finished steps stay queued for the message loop. For a
// process about to end: a file half written is finished first.
void WaitForBackgroundWork();

// How many jobs started by RunInBackground have not yet run their finished
// step.
int BackgroundJobsRunning();

} // namespace zentriscal
