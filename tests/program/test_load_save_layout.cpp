// The Load/Save window grows with itself: its lists and name box stretch,
// everything else keeps its place relative to the lists; Esc returns to the
// main window; a save shows the new file in the list.

#include "test_load_save_window_fixture.h"

#include "windows/load_save_layout.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

struct Bounds
{
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};

Bounds Of(const PixelRect& r)
{
    return { r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top };
}
Bounds Of(const TControl* control)
{
    return { control->Left(), control->Top(), control->Width(), control->Height() };
}

std::ostream& operator<<(std::ostream& out, const Bounds& b)
{
    return out << b.left << "," << b.top << " " << b.width << "x" << b.height;
}

TEST(LoadSaveLayout, TheDesignSizeKeepsTheDesignBoundsAndALargerWindowStretchesTheLists)
{
    for (const auto& [width, height] : { std::pair { 435, 345 }, std::pair { 300, 200 } }) {
        const LoadSaveLayout design = LoadSaveLayoutFor(width, height);
        EXPECT_EQ(Of(design.drive), (Bounds { 24, 16, 89, 19 }));
        EXPECT_EQ(Of(design.folders), (Bounds { 24, 48, 113, 153 }));
        EXPECT_EQ(Of(design.files), (Bounds { 160, 48, 113, 153 }));
        EXPECT_EQ(Of(design.load), (Bounds { 40, 280, 97, 49 }));
        EXPECT_EQ(Of(design.save), (Bounds { 168, 280, 97, 49 }));
        EXPECT_EQ(Of(design.name), (Bounds { 24, 224, 225, 21 }));
        EXPECT_EQ(Of(design.back), (Bounds { 312, 112, 81, 57 }));
        EXPECT_EQ(design.statusLeft, 312);
        EXPECT_EQ(design.statusTop, 56);
    }
    // A maximized window on a 1280 x 800 screen: 845 wider, 436 taller.
    const LoadSaveLayout wide = LoadSaveLayoutFor(1280, 781);
    EXPECT_EQ(Of(wide.folders), (Bounds { 24, 48, 113 + 281, 153 + 436 }));
    EXPECT_EQ(Of(wide.files), (Bounds { 160 + 281, 48, 113 + 564, 153 + 436 }));
    EXPECT_EQ(Of(wide.drive), (Bounds { 24, 16, 89 + 281, 19 }));
    EXPECT_EQ(Of(wide.name), (Bounds { 24, 224 + 436, 225 + 845, 21 }));
    // Buttons under their lists, the status and Return to Main right of the
    // file list, as at the design size; the bottom and right margins too.
    EXPECT_EQ(wide.load.Left - wide.folders.Left, 16);
    EXPECT_EQ(wide.save.Left - wide.files.Left, 8);
    EXPECT_EQ(wide.load.Top - wide.folders.Bottom, 79);
    EXPECT_EQ(wide.back.Left - wide.files.Right, 39);
    EXPECT_EQ(wide.statusLeft - wide.files.Right, 39);
    EXPECT_EQ(1280 - wide.back.Right, 42);
    EXPECT_EQ(781 - wide.load.Bottom, 16);
    EXPECT_EQ(Of(wide.back).width, 81);
    EXPECT_EQ(Of(wide.load).height, 49);
}

TEST_F(LoadSaveWindowTest, ShownMaximizedItsControlsStandWhereTheLayoutSaysAndNamesShowWhole)
{
    const std::string name = "a-kaleidoscope-of-the-garden-in-june-with-fourteen-facets.bmp";
    WriteTestBmp(Path(name), 4, 4, 1);
    OpenWindow();
    loadSaveWindow->folderList->SetDirectory(folder);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(loadSaveWindow->Window(), 30000));
    PumpMessages();
    ASSERT_TRUE(loadSaveWindow->Window()->isMaximized());
    ASSERT_GT(loadSaveWindow->ClientWidth(), kLoadSaveDesignWidth);
    const LoadSaveLayout layout
        = LoadSaveLayoutFor(loadSaveWindow->ClientWidth(), loadSaveWindow->ClientHeight());
    EXPECT_EQ(Of(loadSaveWindow->driveBox), Of(layout.drive));
    EXPECT_EQ(Of(loadSaveWindow->folderList), Of(layout.folders));
    EXPECT_EQ(Of(loadSaveWindow->fileList), Of(layout.files));
    EXPECT_EQ(Of(loadSaveWindow->fileNameBox), Of(layout.name));
    EXPECT_EQ(Of(loadSaveWindow->loadButton), Of(layout.load));
    EXPECT_EQ(Of(loadSaveWindow->saveButton), Of(layout.save));
    EXPECT_EQ(Of(loadSaveWindow->returnButton), Of(layout.back));
    EXPECT_EQ(loadSaveWindow->statusLabel->Left(), layout.statusLeft);
    EXPECT_GT(loadSaveWindow->fileList->Width(), 113);
    // The whole name fits the stretched file list.
    auto* list = static_cast<QListWidget*>(loadSaveWindow->fileList->Widget());
    ASSERT_EQ(list->count(), 1);
    EXPECT_LE(list->fontMetrics().horizontalAdvance(list->item(0)->text()) + 8,
        list->viewport()->width());

    // Restored, the design bounds come back.
    loadSaveWindow->Window()->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([] { return loadSaveWindow->ClientWidth() == 435; }, 30000));
    PumpMessages();
    EXPECT_EQ(Of(loadSaveWindow->fileList), (Bounds { 160, 48, 113, 153 }));
    EXPECT_EQ(Of(loadSaveWindow->returnButton), (Bounds { 312, 112, 81, 57 }));
}

TEST_F(LoadSaveWindowTest, EscReturnsToTheMainWindow)
{
    LoadSourceAndOpen();
    ASSERT_TRUE(OnlyLoadSaveShown());
    ASSERT_TRUE(QTest::qWaitFor([] { return loadSaveWindow->Window()->isActiveWindow(); }, 30000));
    loadSaveWindow->fileNameBox->Widget()->setFocus();
    QTest::keyClick(loadSaveWindow->Window(), Qt::Key_Escape);
    PumpMessages();
    EXPECT_TRUE(OnlyMainShown());
    EXPECT_TRUE(messages.empty());
}

TEST_F(LoadSaveWindowTest, AfterASaveTheFileListShowsTheNewFile)
{
    LoadSourceAndOpen();
    loadSaveWindow->folderList->SetDirectory(folder);
    const std::vector<std::string> before = loadSaveWindow->fileList->Files();
    loadSaveWindow->fileNameBox->SetText(Path("saved.bmp"));
    loadSaveWindow->saveButton->Click();
    FinishFileJobs();
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(before, std::vector<std::string> { "start.bmp" });
    EXPECT_EQ(
        loadSaveWindow->fileList->Files(), (std::vector<std::string> { "saved.bmp", "start.bmp" }));
}

} // namespace
