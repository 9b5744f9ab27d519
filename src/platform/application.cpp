#include "application.h"

#include "dispatch.h"
#include "graphics/exceptions.h"
#include "repaint_scheduler.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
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

namespace {

// A heading's name in a link: "#zoom-and-the-live-preview" for "Zoom and
// the live preview", as Markdown writers spell it.
QString HeadingAnchor(const QString& heading)
{
    QString anchor;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber())
            anchor += c;
        else if (c == ' ' || c == '-')
            anchor += '-';
    }
    return anchor;
}

// Shows the heading that a link within the help file names at the top.
void GoToHeading(QTextBrowser& browser, const QUrl& link)
{
    const QString wanted = link.fragment();
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 0 || HeadingAnchor(block.text()) != wanted)
            continue;
        browser.setTextCursor(QTextCursor(block));
        const QRectF place = browser.document()->documentLayout()->blockBoundingRect(block);
        browser.verticalScrollBar()->setValue(static_cast<int>(place.top()));
        return;
    }
}

// A size that shows the help text's lines and tables whole, as far as the
// screen has room.
QSize HelpViewerSize(QTextBrowser& browser)
{
    const QRect screen
        = browser.screen() ? browser.screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    QTextDocument measured;
    measured.setDefaultFont(browser.font());
    measured.setMarkdown(browser.toMarkdown());
    // Lines of about 80 characters; tables as wide as they need.
    measured.setTextWidth(browser.fontMetrics().averageCharWidth() * 80);
    const int frame
        = 2 * browser.frameWidth() + browser.verticalScrollBar()->sizeHint().width() + 8;
    const int width = static_cast<int>(measured.idealWidth()) + frame;
    const int height = static_cast<int>(measured.size().height()) + frame;
    return { std::min(width, screen.width() * 9 / 10),
        std::min(height, screen.height() * 85 / 100) };
}

} // namespace

// The layer's help viewer: one window showing the help file from its top;
// its links lead to the file's headings, and Esc closes it.
struct Application::HelpViewer
{
    HelpViewer()
    {
        browser.setOpenLinks(false);
        QObject::connect(&browser, &QTextBrowser::anchorClicked, &browser,
            [this](const QUrl& link) { GoToHeading(browser, link); });
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), &browser);
        QObject::connect(close, &QShortcut::activated, &browser, &QWidget::close);
    }
    QTextBrowser browser;
};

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

bool Application::HelpCommand(int command, long /*data*/)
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
    browser.resize(HelpViewerSize(browser));
    browser.show();
    browser.raise();
    browser.activateWindow();
    return true;
}

std::string Application::HelpViewerText() const
{
    return helpViewer_ ? helpViewer_->browser.toPlainText().toStdString() : std::string();
}

bool Application::HelpViewerVisible() const
{
    return helpViewer_ && helpViewer_->browser.isVisible();
}

} // namespace zentriscal
