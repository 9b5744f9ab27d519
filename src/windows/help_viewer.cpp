/*
 * Shows a Markdown help file in a text browser that is built at the first Show and reused after
 * that. Show loads the text, sizes the window from it and brings the window to the front. A
 * clicked link goes to GoToHeading, which compares the link's fragment with each heading's
 * HeadingAnchor and scrolls to the first match. Text and Visible also work before the first Show.
 */
#include "help_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace zentriscal {

namespace {

// A heading's name in a link: "#zoom-and-the-live-preview" for "Zoom and
// the live preview", as Markdown writers spell it.
QString HeadingAnchor(const QString& heading)
{
    // Letters and digits stay, in lower case; a space or hyphen gives a hyphen, and other
    // characters drop out: "Zoom & Pan" becomes "zoom--pan".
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
        // Setting the cursor scrolls only until the heading is visible; this brings its top edge
        // to the window's top, as far as the scroll range allows.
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
    // Laid out apart from the browser, so that the window's present width does not affect the
    // result.
    QTextDocument measured;
    measured.setDefaultFont(browser.font());
    measured.setMarkdown(browser.toMarkdown());
    // Lines of about 80 characters; tables as wide as they need.
    measured.setTextWidth(browser.fontMetrics().averageCharWidth() * 80);
    const int frame
        = 2 * browser.frameWidth() + browser.verticalScrollBar()->sizeHint().width() + 8;
    const int width = static_cast<int>(measured.idealWidth()) + frame;
    const int height = static_cast<int>(measured.size().height()) + frame;
    // With the 1280 x 800 fallback the limit is 1152 x 680.
    return { std::min(width, screen.width() * 9 / 10),
        std::min(height, screen.height() * 85 / 100) };
}

} // namespace

// Defined here, where QTextBrowser is complete, because the unique_ptr must be able to delete it;
// the header only declares the class.
HelpViewer::HelpViewer() = default;
HelpViewer::~HelpViewer() = default;

void HelpViewer::Show(const std::string& fileName, const std::string& title)
{
    if (!browser_) {
        browser_ = std::make_unique<QTextBrowser>();
        QTextBrowser* browser = browser_.get();
        // Keeps the browser from following a link itself; anchorClicked is still emitted.
        browser->setOpenLinks(false);
        QObject::connect(browser, &QTextBrowser::anchorClicked, browser,
            [browser](const QUrl& link) { GoToHeading(*browser, link); });
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), browser);
        QObject::connect(close, &QShortcut::activated, browser, &QWidget::close);
    }
    fileName_ = fileName;
    QTextBrowser& browser = *browser_;
    const QString path = QString::fromStdString(fileName);
    browser.setWindowTitle(QString::fromStdString(title) + " Help");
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
}

std::string HelpViewer::Text() const
{
    return browser_ ? browser_->toPlainText().toStdString() : std::string();
}

bool HelpViewer::Visible() const
{
    return browser_ && browser_->isVisible();
}

} // namespace zentriscal
