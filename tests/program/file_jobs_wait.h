#pragma once

#include "application.h"
#include "picture_file_jobs.h"

#include <QTest>

namespace zentriscal::testing {

// Pumps messages until the picture files being read or written are done
// and their closing steps have run; returns whether they are.
inline bool FinishFileJobs()
{
    const bool done = QTest::qWaitFor([] { return !PictureFileJobRunning(); }, 60000);
    Application->ProcessMessages();
    return done;
}

} // namespace zentriscal::testing
