// The Load/Save window's arrangement, on its real widgets: the lists side
// by side and growing with the window (the file list by two thirds of the
// extra width), the name box under them, Load under the folder list and Save
// under the file list, the status text and Return to Main to the right of
// the file list; Esc returns to the main window; a save shows the new file
// in the list.

#include "test_load_save_window_fixture.h"
#include "windows/document.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// A control's bounds in the window.
QRect In(const QWidget* control)
{
    return QRect(control->mapTo(Doc().loadSaveWindow, QPoint(0, 0)), control->size());
}

// Whether the first rectangle lies wholly above the second, or wholly left
// of it.
bool Above(const QRect& a, const QRect& b)
{
    return a.bottom() < b.top();
}
bool LeftOf(const QRect& a, const QRect& b)
{
    return a.right() < b.left();
}
// Whether b's horizontal extent starts within a's.
bool StartsUnder(const QRect& a, const QRect& b)
{
    return b.left() >= a.left() && b.left() <= a.right();
}

// Checks every relation of the arrangement at the window's present size.
void ExpectTheArrangement()
{
    const LoadSaveWindow& w = *Doc().loadSaveWindow;
    const QRect drive = In(w.driveBox), folders = In(w.folderList), files = In(w.fileList),
                name = In(w.fileNameBox), load = In(w.loadButton), save = In(w.saveButton),
                back = In(w.returnButton), status = In(w.statusLabel);
    // Inside the window, none covering another.
    const QRect all[] = { drive, folders, files, name, load, save, back, status };
    for (const QRect& a : all) {
        EXPECT_TRUE(w.rect().contains(a)) << a.x() << "," << a.y();
        for (const QRect& b : all)
            EXPECT_TRUE(&a == &b || !a.intersects(b)) << a.x() << "," << a.y();
    }
    // The drive box over the folder list, the lists side by side at the
    // same height.
    EXPECT_TRUE(Above(drive, folders));
    EXPECT_EQ(drive.left(), folders.left());
    EXPECT_TRUE(LeftOf(folders, files));
    EXPECT_EQ(folders.top(), files.top());
    EXPECT_EQ(folders.height(), files.height());
    // The name box under both lists, as wide as they are together.
    EXPECT_TRUE(Above(files, name));
    EXPECT_EQ(name.left(), folders.left());
    EXPECT_EQ(name.right(), files.right());
    // Load under the folder list, Save under the file list, side by side.
    EXPECT_TRUE(Above(name, load));
    EXPECT_TRUE(StartsUnder(folders, load));
    EXPECT_TRUE(StartsUnder(files, save));
    EXPECT_EQ(load.top(), save.top());
    // The status text, then Return to Main, right of the file list, from
    // its top down.
    EXPECT_TRUE(LeftOf(files, status));
    EXPECT_TRUE(LeftOf(files, back));
    EXPECT_TRUE(Above(status, back));
    EXPECT_GE(status.top(), files.top());
    EXPECT_LE(back.bottom(), files.bottom());
    // Every text readable whole.
    for (const QPushButton* button : { w.loadButton, w.saveButton, w.returnButton })
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
    EXPECT_GE(w.statusLabel->width(), w.statusLabel->fontMetrics().horizontalAdvance("Working!!"));
}

TEST_F(LoadSaveWindowTest, MaximizedAndRestoredTheControlsKeepTheirArrangementAndTheListsGrow)
{
    const std::string name = "a-kaleidoscope-of-the-garden-in-june-with-fourteen-facets.bmp";
    WriteTestBmp(Path(name), 4, 4, 1);
    OpenWindow();
    Doc().loadSaveWindow->openFolder(folder);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Doc().loadSaveWindow, 30000));
    PumpMessages();
    ASSERT_TRUE(Doc().loadSaveWindow->isMaximized());
    ASSERT_GT(Doc().loadSaveWindow->width(), 435);
    {
        SCOPED_TRACE("maximized");
        ExpectTheArrangement();
    }
    const QSize bigFolders = Doc().loadSaveWindow->folderList->size();
    const QSize bigFiles = Doc().loadSaveWindow->fileList->size();
    const QRect bigBack = In(Doc().loadSaveWindow->returnButton);
    // The whole name fits the stretched file list.
    QListWidget* list = Doc().loadSaveWindow->fileList;
    ASSERT_EQ(list->count(), 1);
    EXPECT_LE(list->fontMetrics().horizontalAdvance(list->item(0)->text()) + 8,
        list->viewport()->width());

    // Restored, the window takes its normal size and keeps the arrangement.
    Doc().loadSaveWindow->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([] { return Doc().loadSaveWindow->width() == 435; }, 30000));
    PumpMessages();
    {
        SCOPED_TRACE("restored");
        ExpectTheArrangement();
    }
    const QSize folders = Doc().loadSaveWindow->folderList->size();
    const QSize files = Doc().loadSaveWindow->fileList->size();
    // The lists took the extra room: the file list two thirds of the width.
    const int extraFolders = bigFolders.width() - folders.width();
    const int extraFiles = bigFiles.width() - files.width();
    ASSERT_GT(extraFolders, 0);
    EXPECT_NEAR(double(extraFiles) / (extraFolders + extraFiles), 2.0 / 3.0, 0.05);
    EXPECT_GT(bigFolders.height(), folders.height());
    EXPECT_EQ(bigFiles.height() - files.height(), bigFolders.height() - folders.height());
    // Return to Main keeps its size; it moved with the file list's right edge.
    EXPECT_EQ(bigBack.size(), Doc().loadSaveWindow->returnButton->size());
    // Long names are never cut: the narrow list scrolls sideways.
    EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
}

TEST_F(LoadSaveWindowTest, EscReturnsToTheMainWindow)
{
    LoadSourceAndOpen();
    ASSERT_TRUE(OnlyLoadSaveShown());
    ASSERT_TRUE(QTest::qWaitFor([] { return Doc().loadSaveWindow->isActiveWindow(); }, 30000));
    Doc().loadSaveWindow->fileNameBox->setFocus();
    QTest::keyClick(Doc().loadSaveWindow, Qt::Key_Escape);
    PumpMessages();
    EXPECT_TRUE(OnlyMainShown());
    EXPECT_TRUE(messages.empty());
}

TEST_F(LoadSaveWindowTest, AfterASaveTheFileListShowsTheNewFileAndKeepsTheSelectedOne)
{
    LoadSourceAndOpen();
    Doc().loadSaveWindow->openFolder(folder);
    const std::vector<std::string> before = Doc().loadSaveWindow->fileList->fileNames();
    ChooseFile(0);
    SetNameBoxText(Path("saved.bmp"));
    Doc().loadSaveWindow->saveButton->click();
    FinishFileJobs();
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(before, std::vector<std::string> { "start.bmp" });
    EXPECT_EQ(Doc().loadSaveWindow->fileList->fileNames(),
        (std::vector<std::string> { "saved.bmp", "start.bmp" }));
    EXPECT_EQ(Doc().loadSaveWindow->fileList->selectedFileName(), Path("start.bmp"));
}

} // namespace
