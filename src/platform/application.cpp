#include "application.h"

#include "dispatch.h"
#include "graphics/exceptions.h"
#include "repaint_scheduler.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QThread>
#include <QThreadPool>

#include <cstdlib>
#include <exception>

namespace zentriscal {

namespace {

// QApplication keeps references to these for its whole life.
int qtArgc = 1;
char qtProgramName[] = "zentriscal";
char* qtArgv[] = { qtProgramName, nullptr };

// Qt scales and converts large pictures on its pooled threads, which idle on
// until they expire. The process ends with none of them running, so that
// nothing that inspects the ending process (a leak checker) meets a thread
// in the middle of its exit.
void EndPooledThreads()
{
    // The background jobs' workers end first: a file half written is
    // finished before the process ends.
    App().Background().WaitForAll();
    if (QThreadPool* pool = QThreadPool::globalInstance())
        pool->waitForDone();
}
} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(this, &QGuiApplication::commitDataRequest, [this](QSessionManager& manager) {
        if (OnSessionEnding && manager.allowsInteraction()) {
            const bool mayEnd = OnSessionEnding();
            manager.release();
            if (!mayEnd)
                manager.cancel();
        }
    });
    std::atexit(EndPooledThreads);
}

// The process ends with its windows alive; their memory goes with it.
Application::~Application() = default;

Application& StartApplication()
{
    if (!QCoreApplication::instance()) {
        // Picture pixels are screen pixels: no scaling of the windows.
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        // Live until the process ends, like the windows.
        new Application(qtArgc, qtArgv);
    }
    return App();
}

Application& App()
{
    return *static_cast<Application*>(QCoreApplication::instance());
}

void Application::Run()
{
    if (terminations_ == 0)
        QApplication::exec();
}

void Application::Terminate()
{
    ++terminations_;
    // Outside the message loop (before Run, or in a test that dispatches
    // messages itself) there is no loop to end, and a quit request would
    // end the next dialog's loop instead; Run sees the flag.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void Application::Refresh()
{
    if (refreshing_ || !OnRefresh)
        return;
    refreshing_ = true;
    try {
        OnRefresh();
    } catch (const Exception& failure) {
        refreshing_ = false;
        ShowException(failure);
    } catch (const std::exception& failure) {
        refreshing_ = false;
        ShowException(Exception(failure.what()));
    }
    refreshing_ = false;
}

void Application::ShowException(const Exception& failure)
{
    if (OnException) {
        OnException(failure);
        return;
    }
    // Centred on the window it is about.
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
        QString::fromStdString(DisplayedMessage(failure.Message)), QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

bool Application::AskYesNo(const std::string& question)
{
    if (OnQuestion)
        return OnQuestion(question);
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title_),
        QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No,
        QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool Application::AskChoice(
    const std::string& question, const std::string& acceptText, const std::string& declineText)
{
    if (OnQuestion)
        return OnQuestion(question);
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title_),
        QString::fromStdString(question), QMessageBox::NoButton);
    QPushButton* accept
        = box.addButton(QString::fromStdString(acceptText), QMessageBox::AcceptRole);
    QPushButton* decline
        = box.addButton(QString::fromStdString(declineText), QMessageBox::RejectRole);
    box.setDefaultButton(decline);
    box.setEscapeButton(decline);
    box.exec();
    return box.clickedButton() == accept;
}

} // namespace zentriscal
