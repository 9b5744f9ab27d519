#include "main_window_fixture.h"
#include "windows/document.h"

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

using MainWindowStartUp = MainWindowFixture;

std::string WorkingDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

} // namespace

TEST_F(MainWindowStartUp, CreationSetsTheFlagsBeforeAnythingIsShown)
{
    EXPECT_EQ(App().Title(), "Zentriscal");
    EXPECT_EQ(Doc().state.stopFlag, 1);
    EXPECT_EQ(Doc().state.facetCount, 14);
    EXPECT_EQ(Doc().state.startDir, WorkingDirectory());
    EXPECT_FALSE(Doc().state.mainWindow->isVisible());
    EXPECT_FALSE(Doc().loadSaveWindow->isVisible());
    EXPECT_FALSE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_FALSE(Doc().state.mainWindow->newSourceLoaded);
    EXPECT_TRUE(Doc().state.mainWindow->sourceImage->AutoSize());
    EXPECT_TRUE(Doc().state.mainWindow->kaleidoscopeImage->AutoSize());
    EXPECT_TRUE(formEvents.empty());
}

TEST_F(MainWindowStartUp, ShowsTheMaximizedMainWindowInTheSourceView)
{
    Doc().state.mainWindow->showInFront();
    // No picture is loaded. Checked before the messages are pumped: the
    // wedge timer's first tick draws the outline into a blank picture of the
    // control's size, and on a busy machine it may come within the pump.
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), nullptr);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), nullptr);
    Start();

    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "Zentriscal");
    EXPECT_TRUE(Doc().state.mainWindow->isVisible());
    EXPECT_TRUE(Doc().state.mainWindow->isMaximized());
    EXPECT_FALSE(Doc().loadSaveWindow->isVisible());
    EXPECT_TRUE(SourceView());
    // The blank picture stands in the middle of the view.
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Left(),
        (Doc().state.mainWindow->ClientWidth() - 241) / 2);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Top(),
        (Doc().state.mainWindow->ClientHeight() - 97) / 2);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 241);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Height(), 97);
    // Both the show and the activate event sized the kaleidoscope picture.
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Width(), 241);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Height(), 97);
    EXPECT_FALSE(Doc().state.mainWindow->kaleidoscopeImage->Enabled());
    EXPECT_FALSE(Doc().state.mainWindow->newSourceLoaded);
    EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());
    // The outline follows the pointer once a display frame.
    EXPECT_EQ(Doc().state.mainWindow->wedgeTimer->interval(), kFrameMilliseconds);
    EXPECT_EQ(Doc().state.stopFlag, 1);
    EXPECT_EQ(Doc().state.facetCount, 14);
    ASSERT_GE(formEvents.size(), 2u);
    EXPECT_EQ(formEvents[0], "FormShow");
    EXPECT_EQ(formEvents[1], "FormActivate");
    EXPECT_TRUE(failures.empty());
}

TEST_F(MainWindowStartUp, RestoringGivesTheNormalBounds)
{
    Start();
    ASSERT_TRUE(Doc().state.mainWindow->isMaximized());
    EXPECT_NE(Doc().state.mainWindow->frameGeometry().topLeft(), QPoint(203, 120));
    EXPECT_EQ(Doc().state.mainWindow->NormalBounds().x(), 203);
    EXPECT_EQ(Doc().state.mainWindow->NormalBounds().width(), 435);

    Doc().state.mainWindow->showNormal();
    PumpMessages();

    // The frame starts at (203, 120); the window inside it is 435 x 300.
    EXPECT_EQ(Doc().state.mainWindow->frameGeometry().topLeft(), QPoint(203, 120));
    EXPECT_EQ(Doc().state.mainWindow->size(), QSize(435, 300));
    EXPECT_EQ(Doc().state.mainWindow->NormalBounds(), QRect(203, 120, 435, 300));
}

// The window shows the program's icon, the pictures the desktop files
// install, built in at each size (compared premultiplied: the pixels a
// fully transparent one stands for do not matter).
TEST_F(MainWindowStartUp, ShowsTheProgramsIconAtEachSize)
{
    for (const int size : { 16, 32, 48, 64 }) {
        const QImage shown = Doc()
                                 .state.mainWindow->windowIcon()
                                 .pixmap(QSize(size, size))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage packaged
            = QImage(QString(ZENTRISCAL_SOURCE_DIR "/packaging/icons/zentriscal-%1.png").arg(size))
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(packaged.isNull()) << size;
        EXPECT_EQ(shown, packaged) << size;
    }
}

// The described menu bar, with the File menu before it and the View menu
// after it; every command shows the key that chooses it, and the facets
// menu marks the current count with a radio mark.
TEST_F(MainWindowStartUp, MenuBarHoldsEveryCommandInDisplayOrderWithItsKeys)
{
    Start();
    struct Entry
    {
        const char* caption;
        const char* key;
    };
    const std::vector<Entry> bar = { { "File", "" }, { "Edit", "" },
        { "Load/Save", "Ctrl+Shift+O" }, { "Kaleidoscope", "F5" }, { "Seamless Fill", "Shift+F5" },
        { "Seamless Tile", "Ctrl+F5" }, { "facets?", "" }, { "Stop", "Esc" },
        { "ShowSource", "F2" }, { "ShowKaleid", "F3" }, { "Xfer2Source", "Ctrl+T" },
        { "Help", "F1" }, { "View", "" } };
    const std::vector<Entry> facets = { { "6", "" }, { "8", "" }, { "10", "" }, { "12", "" },
        { "14", "" }, { "16", "" }, { "18", "" }, { "20", "" }, { "", "" }, { "Fewer Facets", "[" },
        { "More Facets", "]" }, { "", "" }, { "Wedge\u2026", "F6" } };
    const std::vector<Entry> fileMenu = { { "Open\u2026", "Ctrl+O" }, { "Open Recent", "" },
        { "", "" }, { "Save", "Ctrl+S" }, { "Save As\u2026", "Ctrl+Shift+S" },
        { "Save Tile Cell\u2026", "" }, { "Export Animation\u2026", "Ctrl+E" },
        { "Lossless WebP", "" }, { "", "" }, { "Quit", "Ctrl+Q" } };
    const std::vector<Entry> editMenu = { { "Undo", "Ctrl+Z" }, { "Redo", "Ctrl+Shift+Z" } };
    const std::vector<Entry> viewMenu = { { "Fit to Window", "Ctrl+0" },
        { "Actual Size", "Ctrl+1" }, { "Zoom In", "Ctrl++" }, { "Zoom Out", "Ctrl+-" }, { "", "" },
        { "Live", "Ctrl+L" }, { "Smooth Edges", "Ctrl+Shift+A" } };

    const auto expectEntries = [](const QList<QAction*>& shown, const std::vector<Entry>& entries) {
        ASSERT_EQ(shown.size(), static_cast<qsizetype>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QAction* action = shown[static_cast<qsizetype>(i)];
            const std::string caption = entries[i].caption;
            EXPECT_EQ(action->isSeparator(), caption.empty()) << i;
            if (caption.empty())
                continue;
            EXPECT_EQ(action->text().toStdString(), caption);
            EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText).toStdString(),
                entries[i].key)
                << caption;
            // Open Recent waits for a first picture, Undo and Redo for a step.
            EXPECT_EQ(action->isEnabled(),
                caption != "Open Recent" && caption != "Undo" && caption != "Redo")
                << caption;
            EXPECT_TRUE(action->isVisible()) << caption;
        }
    };
    // What the window shows, not only what the form description says.
    QMenuBar* menuBar = Doc().state.mainWindow->menuBar();
    ASSERT_NE(menuBar, nullptr);
    const QList<QAction*> shown = menuBar->actions();
    expectEntries(shown, bar);
    ASSERT_EQ(shown.size(), 13);
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i]->menu() != nullptr, i == 0 || i == 1 || i == 6 || i == 12) << i;
    expectEntries(shown[0]->menu()->actions(), fileMenu);
    expectEntries(shown[1]->menu()->actions(), editMenu);
    expectEntries(shown[6]->menu()->actions(), facets);
    expectEntries(shown[12]->menu()->actions(), viewMenu);
    // Zoom In answers Ctrl+= as well, as the key under "+" without Shift.
    EXPECT_TRUE(shown[12]->menu()->actions()[2]->shortcuts().contains(QKeySequence("Ctrl+=")));
    // A separator is a line with no text beside it.
    EXPECT_TRUE(shown[6]->menu()->actions()[8]->text().isEmpty());

    // Only the current facet count carries a mark, the counts drawn as one
    // group of radio items; Live is off.
    const QList<QAction*> counts = shown[6]->menu()->actions();
    for (qsizetype i = 0; i < 8; ++i) {
        EXPECT_EQ(counts[i]->isChecked(), counts[i]->text() == "14") << i;
        EXPECT_TRUE(counts[i]->isCheckable()) << i;
        ASSERT_NE(counts[i]->actionGroup(), nullptr) << i;
        EXPECT_EQ(counts[i]->actionGroup(), counts[0]->actionGroup());
        EXPECT_TRUE(counts[i]->actionGroup()->isExclusive());
    }
    EXPECT_EQ(counts[9]->actionGroup(), nullptr) << "Fewer Facets is a command";
    EXPECT_FALSE(shown[12]->menu()->actions()[5]->isChecked());
    EXPECT_TRUE(shown[12]->menu()->actions()[5]->isCheckable());
}

TEST_F(MainWindowStartUp, ReturningToTheWindowRunsShowThenActivateAgain)
{
    Start();
    Choose(Doc().state.mainWindow->loadSaveAction);
    ASSERT_FALSE(Doc().state.mainWindow->isVisible());
    formEvents.clear();

    Doc().loadSaveWindow->returnButton->click();
    PumpUntil([] { return Doc().state.mainWindow->isActiveWindow(); });
    PumpMessages();

    EXPECT_TRUE(Doc().state.mainWindow->isVisible());
    EXPECT_TRUE(Doc().state.mainWindow->isMaximized());
    EXPECT_FALSE(Doc().loadSaveWindow->isVisible());
    ASSERT_GE(formEvents.size(), 2u);
    EXPECT_EQ(formEvents[0], "FormShow");
    EXPECT_EQ(formEvents[1], "FormActivate");
}

// Showing the window turns the timer on and, when a new source picture was
// loaded (newSourceLoaded checked), clears the flag and copies that picture into
// the kaleidoscope picture; otherwise the kaleidoscope picture stays.
class ShowingTheWindow : public MainWindowFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ShowingTheWindow, CopiesANewSourceOnlyWhenFlagged)
{
    const bool newSource = GetParam();
    Start();
    Image kaleidoscope(50, 30);
    kaleidoscope.canvas.Pixels[1][1] = 0x123456;
    Doc().state.mainWindow->kaleidoscopeImage->Picture().SetBitmap(
        std::make_unique<Image>(kaleidoscope));
    Choose(Doc().state.mainWindow->loadSaveAction);
    Image source(160, 120);
    source.canvas.Pixels[5][6] = 0x00FF00;
    SetSource(source);
    Doc().state.mainWindow->newSourceLoaded = newSource;
    Doc().state.outlineFresh = 0;

    Doc().loadSaveWindow->returnButton->click();

    EXPECT_TRUE(Doc().state.mainWindow->isVisible());
    EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_FALSE(Doc().state.mainWindow->newSourceLoaded);
    const Image* shown = Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(shown, nullptr);
    if (newSource) {
        EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Width(), 160);
        EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Height(), 120);
        EXPECT_EQ(shown->Width(), 160);
        EXPECT_EQ(shown->Height(), 120);
        EXPECT_EQ(shown->canvas.GetPixel(5, 6), 0x00FF00u);
        EXPECT_NE(shown, Doc().state.mainWindow->sourceImage->Picture().Bitmap());
        EXPECT_EQ(Doc().state.outlineFresh, 1);
    } else {
        EXPECT_EQ(shown->Width(), 50);
        EXPECT_EQ(shown->canvas.GetPixel(1, 1), 0x123456u);
        EXPECT_EQ(Doc().state.outlineFresh, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(NewSourceOrNot, ShowingTheWindow, ::testing::Bool());
