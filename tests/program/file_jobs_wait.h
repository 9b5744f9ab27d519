#pragma once

#include "common/window_system.h"
#include "platform/application.h"
#include "windows/document.h"
#include "windows/main_window.h"
#include "windows/picture_file_jobs.h"
#include "windows/shared_state.h"

#include <QSignalBlocker>
#include <QTest>

namespace zentriscal::test {

// Pumps messages until the picture files being read or written are done
// and their closing steps have run; returns whether they are. The wedge
// timer's ticks that come meanwhile are swallowed (the timer stays as the
// program set it): the test sees the window as the closing step left it,
// whatever the clock did while the worker ran, and the selector draws on
// the picture only when the test lets it.
inline bool FinishFileJobs()
{
    const QSignalBlocker ticksSwallowed(
        Doc().state.mainWindow ? Doc().state.mainWindow->wedgeTimer : nullptr);
    const bool done = QTest::qWaitFor([] { return !PictureFileJobRunning(); }, 60000);
    PumpMessages();
    return done;
}

} // namespace zentriscal::test
