#pragma once

#include "platform/application.h"

#include <QByteArray>
#include <QtGlobal>

namespace zentriscal::test {

// Sets up the window system once per test program; headless unless the
// environment names a platform.
inline void StartWindowSystem()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize();
}

} // namespace zentriscal::test
