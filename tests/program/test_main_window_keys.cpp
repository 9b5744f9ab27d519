// The main window's keys: each chooses its command, and the facets menu's
// check mark follows the count however it changes.

#include "main_window_fixture.h"

#include "windows/main_view.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QTextBrowser>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

using MainWindowKeys = MainWindowFixture;

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(shared.mainWindow->Window(), key, modifiers);
    PumpMessages();
}

TEST_F(MainWindowKeys, EachKeyChoosesItsCommand)
{
    Start();
    Image source(60, 40);
    source.canvas.Pixels[1][1] = 0x123456;
    SetSource(Image(source));

    Press(Qt::Key_F3);
    EXPECT_TRUE(KaleidoscopeView());
    Press(Qt::Key_F2);
    EXPECT_TRUE(SourceView());

    // F5 renders; Esc while it runs stops it. The keys' commands run from
    // the message loop, one after the other.
    QTest::keyClick(shared.mainWindow->Window(), Qt::Key_F5);
    QTest::keyClick(shared.mainWindow->Window(), Qt::Key_Escape);
    PumpMessages();
    EXPECT_FALSE(RenderRunning(*shared.mainWindow));
    EXPECT_EQ(shared.stopFlag, 1);
    EXPECT_FALSE(shared.mainWindow->unsaved) << "a stopped render leaves nothing unsaved";
    EXPECT_TRUE(SourceView());

    Press(Qt::Key_T, Qt::ControlModifier);
    const Image* transferred = shared.mainWindow->sourceImage->Picture().Bitmap();
    const Image* kaleidoscope = shared.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(transferred, nullptr);
    ASSERT_NE(transferred, kaleidoscope);
    EXPECT_EQ(transferred->canvas.GetPixel(30, 20), kaleidoscope->canvas.GetPixel(30, 20));
    EXPECT_NE(transferred->canvas.GetPixel(1, 1), 0x123456u)
        << "the source is the kaleidoscope now";

    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(view.live);

    Press(Qt::Key_F1);
    EXPECT_TRUE(Application->HelpViewerVisible());
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QTextBrowser*>(window))
            window->close();
    shared.mainWindow->Window()->activateWindow();
    ASSERT_TRUE(PumpUntil([] { return shared.mainWindow->Window()->isActiveWindow(); }));

    // Ctrl+O is Open...; the Load/Save window answers Ctrl+Shift+O.
    QTest::keyClick(
        shared.mainWindow->Window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return loadSaveWindow->isVisible(); }));
    EXPECT_FALSE(shared.mainWindow->Visible());
    EXPECT_TRUE(failures.empty());
}

TEST_F(MainWindowKeys, BracketsStepTheFacetCountAndTheCheckMarkFollowsIt)
{
    Start();
    const std::vector<TMenuItem*> items
        = { shared.mainWindow->facetItem(6), shared.mainWindow->facetItem(8),
              shared.mainWindow->facetItem(10), shared.mainWindow->facetItem(12),
              shared.mainWindow->facetItem(14), shared.mainWindow->facetItem(16),
              shared.mainWindow->facetItem(18), shared.mainWindow->facetItem(20) };
    const auto checkedCount = [&] {
        int checked = 0;
        int count = 0;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->Action()->isChecked()) {
                ++checked;
                count = 6 + 2 * static_cast<int>(i);
            }
        return checked == 1 ? count : -checked;
    };
    EXPECT_EQ(checkedCount(), 14);
    struct Step
    {
        Qt::Key key;
        int count;
    };
    const Step steps[] = { { Qt::Key_BracketRight, 16 }, { Qt::Key_BracketRight, 18 },
        { Qt::Key_BracketRight, 20 }, { Qt::Key_BracketRight, 20 }, { Qt::Key_BracketLeft, 18 } };
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(shared.facetCount, step.count);
        EXPECT_EQ(checkedCount(), step.count);
    }
    Choose(shared.mainWindow->facetItem(6));
    EXPECT_EQ(checkedCount(), 6);
    Press(Qt::Key_BracketLeft);
    EXPECT_EQ(shared.facetCount, 6);
    // However the count changes, the mark follows at the next refresh.
    shared.facetCount = 10;
    PumpMessages();
    EXPECT_EQ(checkedCount(), 10);
    // The menu shows the keys and the mark itself.
    EXPECT_EQ(shared.mainWindow->moreFacetsItem->Action()->shortcut(), QKeySequence("]"));
    EXPECT_TRUE(shared.mainWindow->facetItem(10)->Checked());
}

} // namespace
