#pragma once

#include "platform/application.h"
#include "platform/repaint_scheduler.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QtGlobal>

namespace zentriscal::test {

// Sets up the window system once per test program; headless unless the
// environment names a platform.
inline void StartWindowSystem()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    StartApplication();
}

// Dispatches every waiting message (input, timers, repaints) and brings the
// windows up to date, as the message loop does after each handler.
inline void PumpMessages()
{
    App().Refresh();
    App().Repaints().Flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace zentriscal::test
