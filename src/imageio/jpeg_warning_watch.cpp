/*
 * Routes Qt's JPEG messages to the innermost watch on the thread that logs them. The message
 * handler and category filter are process-wide, installed by the first watch and left in place;
 * the thread-local pointer decides whether a message is taken or passed on.
 */
#include "jpeg_warning_watch.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <mutex>

namespace zentriscal {

namespace {

constexpr const char* kJpegCategory = "qt.gui.imageio.jpeg";

thread_local JpegWarningWatch* activeWatch = nullptr;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void KeepJpegWarnings(QLoggingCategory* category)
{
    // The earlier filter runs first, so that it cannot switch the warnings off again.
    if (previousFilter)
        previousFilter(category);
    if (std::strcmp(category->categoryName(), kJpegCategory) == 0)
        category->setEnabled(QtWarningMsg, true);
}

void TakeJpegWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (activeWatch && context.category && std::strcmp(context.category, kJpegCategory) == 0) {
        activeWatch->Heard(message.toUtf8().constData());
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

void InstallOnce()
{
    static std::once_flag once;
    // A second installation would save TakeJpegWarnings as its own predecessor, and forwarding
    // would recurse without end.
    std::call_once(once, [] {
        previousHandler = qInstallMessageHandler(&TakeJpegWarnings);
        previousFilter = QLoggingCategory::installFilter(&KeepJpegWarnings);
    });
}

} // namespace

JpegWarningWatch::JpegWarningWatch()
    : outer_(activeWatch)
{
    InstallOnce();
    activeWatch = this;
}

JpegWarningWatch::~JpegWarningWatch()
{
    // Watches must end in reverse order of creation, on their own thread.
    activeWatch = outer_;
}

void JpegWarningWatch::Heard(const char* message)
{
    if (QString::fromUtf8(message).contains(QLatin1String("premature end"), Qt::CaseInsensitive))
        dataEndedEarly_ = true;
}

} // namespace zentriscal
