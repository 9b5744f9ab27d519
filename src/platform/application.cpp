#include "application.h"

#include "dispatch.h"
#include "exceptions.h"
#include "forms.h"
#include "repaint_scheduler.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QTextBrowser>
#include <QThreadPool>

#include <cstdlib>
#include <exception>

namespace zentriscal {

namespace {
TApplication theApplication;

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
    if (QThreadPool* pool = QThreadPool::globalInstance())
        pool->waitForDone();
}
} // namespace

TApplication* Application = &theApplication;

// The layer's help viewer: one window showing the help file from its top.
struct TApplication::HelpViewer
{
    QTextBrowser browser;
};

TApplication::TApplication() = default;

// The process ends with its windows alive; their memory goes with it.
TApplication::~TApplication() = default;

void TApplication::Initialize()
{
    if (QApplication::instance())
        return;
    // Picture pixels are screen pixels: no scaling of the windows.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qtApplication_ = new QApplication(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(
        qtApplication_, &QGuiApplication::commitDataRequest, [this](QSessionManager& manager) {
            if (OnSessionEnding && manager.allowsInteraction()) {
                const bool mayEnd = OnSessionEnding();
                manager.release();
                if (!mayEnd)
                    manager.cancel();
            }
        });
    std::atexit(EndPooledThreads);
}

void TApplication::AdoptForm(TForm* form)
{
    if (!mainForm_)
        mainForm_ = form;
    Fire(form->OnCreate, form);
}

void TApplication::Run()
{
    ShowMainForm();
    QApplication::exec();
}

void TApplication::ShowMainForm()
{
    if (mainForm_)
        mainForm_->Show();
}

void TApplication::Refresh()
{
    if (refreshing_ || !OnRefresh)
        return;
    refreshing_ = true;
    try {
        OnRefresh(this);
    } catch (const Exception& failure) {
        refreshing_ = false;
        ShowException(failure);
    } catch (const std::exception& failure) {
        refreshing_ = false;
        ShowException(Exception(failure.what()));
    }
    refreshing_ = false;
}

void TApplication::ProcessMessages()
{
    Refresh();
    RepaintScheduler::Flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::ShowException(const Exception& failure)
{
    if (OnException) {
        OnException(failure);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
        QString::fromStdString(DisplayedMessage(failure.Message)), QMessageBox::Ok);
    box.exec();
}

bool TApplication::AskYesNo(const std::string& question)
{
    if (OnQuestion)
        return OnQuestion(question);
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title_),
        QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool TApplication::AskChoice(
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

bool TApplication::HelpCommand(int command, long /*data*/)
{
    if (command != HELP_CONTENTS)
        return false;
    if (!helpViewer_)
        helpViewer_ = new HelpViewer();
    QTextBrowser& browser = helpViewer_->browser;
    const QString path = QString::fromStdString(HelpFile);
    browser.setWindowTitle(QString::fromStdString(title_) + " Help");
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        browser.setMarkdown(QString::fromUtf8(file.readAll()));
    else
        browser.setPlainText("Cannot open the help file " + path + ".");
    browser.moveCursor(QTextCursor::Start);
    browser.resize(640, 560);
    browser.show();
    browser.raise();
    browser.activateWindow();
    return true;
}

std::string TApplication::HelpViewerText() const
{
    return helpViewer_ ? helpViewer_->browser.toPlainText().toStdString() : std::string();
}

bool TApplication::HelpViewerVisible() const
{
    return helpViewer_ && helpViewer_->browser.isVisible();
}

} // namespace zentriscal
