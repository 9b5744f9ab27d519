// Seamless Tile (Ctrl+F5) and Smooth Edges (Ctrl+Shift+A) in the window:
// what the tile refuses, the tile's cell typed into the Wedge… dialog, and
// the settings that remember both. That the pictures are the batch tool's
// is held in test_batch_render.cpp.

#include "common/picture_comparison.h"
#include "common/sweep_fixture.h"
#include "main_window_fixture.h"
#include "windows/document.h"

#include "engine/smooth_render.h"
#include "engine/smooth_tile.h"
#include "engine/tile_fold.h"
#include "graphics/picture.h"
#include "platform/number_dialog.h"
#include "windows/main_view.h"
#include "windows/picture_file_jobs.h"
#include "windows/picture_history_commands.h"
#include "windows/wedge_command.h"

#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// The sides differ, so a mix-up of width and height shows, and the upper limit of the tile's cell
// can be seen to come from the longer side, 240.
constexpr int kWidth = 240;
constexpr int kHeight = 160;

// Fixes source, apex and rotation, so that a test can compute the expected picture by calling the
// engine with the same values and compare it with what the window painted.
class TileAndSmooth : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SetSource(NoisePicture(kWidth, kHeight, 5));
        // As a load leaves it: the kaleidoscope picture a copy of the source.
        Doc().state.mainWindow->newSourceLoaded = true;
        Start();
        // The timer is stopped before the wedge is fixed, so no tick of it falls between these
        // values and the pictures the tests compute from them.
        Doc().state.mainWindow->wedgeTimer->stop();
        Doc().state.centerX = 100;
        Doc().state.centerY = 70;
        Doc().state.rotation = 0.3f;
    }

    void TearDown() override
    {
        // A handler left over from a test would refer to locals that no longer exist.
        App().OnNumberDialogOpen = nullptr;
        MainWindowFixture::TearDown();
    }

    static Image* Painted()
    {
        return Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    }

    // Builds the expected tile from the wedge as it is now, so it has to be called after the facet
    // count is chosen and before anything moves the apex.
    static Image Tile(int cell)
    {
        RenderState wedge;
        wedge.facetCount = Doc().state.facetCount;
        wedge.centerX = Doc().state.centerX;
        wedge.centerY = Doc().state.centerY;
        wedge.rotation = Doc().state.rotation;
        Image tile(kWidth, kHeight);
        RenderTile(wedge, cell, CentredTileLayout(kWidth, kHeight),
            *Doc().state.mainWindow->sourceImage->Picture().Bitmap(), tile, 1);
        return tile;
    }

    // The Wedge… dialog with its fields as filled in, the tile cell's typed.
    static void TypeTileCell(const std::string& text, std::string* refusal = nullptr)
    {
        // The handler captures this call's arguments by reference, so it is removed again before
        // the function returns.
        App().OnNumberDialogOpen = [&](NumberDialogInput& dialog) {
            dialog.Type(kTileCellField, text);
            dialog.PressEnter();
            // A refused text keeps the dialog open, saying why.
            if (refusal) {
                *refusal = dialog.Message();
                dialog.PressEscape();
            }
        };
        Doc().state.mainWindow->onWedgeClicked();
        App().OnNumberDialogOpen = nullptr;
    }
};

TEST_F(TileAndSmooth, CtrlF5AtACountThatDoesNotTileSaysSoAndChangesNothing)
{
    // The test rests on the starting count being 14, which is not one of 6, 8 and 12.
    ASSERT_EQ(Doc().state.facetCount, 14);
    const Image before(*Painted());
    const std::size_t steps = Doc().pictureHistory.Steps();
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_F5, Qt::ControlModifier);
    PumpMessages();

    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_EQ(Doc().state.mainWindow->statusBar->PanelText(6), "A tile needs 6, 8 or 12 facets");
    EXPECT_TRUE(SamePicture(Painted(), ReferenceOf(before)));
    EXPECT_EQ(Doc().pictureHistory.Steps(), steps);
    EXPECT_FALSE(Doc().state.mainWindow->unsaved);
    // A refused tile must not become the chosen render either, or the live preview would go on to
    // follow a tile that cannot be painted.
    EXPECT_EQ(Doc().view.chosenRender, RenderKind::Kaleidoscope);
    EXPECT_TRUE(SourceView());
}

TEST_F(TileAndSmooth, CtrlF5PaintsTheTileAsARenderCommandAndLiveFollowsIt)
{
    Choose(Doc().state.mainWindow->facetAction(8));
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_F5, Qt::ControlModifier);
    PumpMessages();
    ASSERT_TRUE(WaitForRender());

    // No cell has been typed, so the window has to use the default that belongs to the picture's
    // size.
    EXPECT_TRUE(SamePicture(Painted(), ReferenceOf(Tile(DefaultTileCell(kWidth, kHeight)))));
    EXPECT_TRUE(Doc().state.mainWindow->unsaved);
    EXPECT_EQ(Doc().view.notice, "Seamless tile done: F3 shows it");
    EXPECT_EQ(Doc().pictureHistory.UndoName(), "Seamless Tile");
    EXPECT_EQ(Doc().view.chosenRender, RenderKind::Tile);
    EXPECT_TRUE(SourceView());
    // At full scale the live preview is the tile too.
    Choose(Doc().state.mainWindow->liveAction);
    // A smaller preview would have other dimensions than the painted tile, and the comparison
    // below could not succeed.
    ASSERT_DOUBLE_EQ(PreviewZoom(*Doc().state.mainWindow), 1.0);
    // The preview is painted some time after the command, so the comparison is repeated while
    // messages are handled.
    EXPECT_TRUE(PumpUntil([] {
        return static_cast<bool>(SamePicture(
            Doc().state.mainWindow->previewImage->Picture().Bitmap(), ReferenceOf(*Painted())));
    }));
    EXPECT_TRUE(failures.empty());
}

TEST_F(TileAndSmooth, TheViewMarksTheTilesTriangleWhileTheTileIsChosen)
{
    // Messages are handled first, so that the mark read is the one that follows the latest
    // command.
    const auto mark = [] {
        PumpMessages();
        return Doc().state.mainWindow->sourceImage->Mark();
    };
    EXPECT_FALSE(mark().triangleShown) << "the kaleidoscope is chosen";
    Choose(Doc().state.mainWindow->facetAction(8));
    Choose(Doc().state.mainWindow->seamlessTileAction);
    // With hovering off, the triangle is expected at the fixed apex, from which the corners below
    // are computed.
    Doc().view.hovering = false;
    const WedgeMark shown = mark();
    ASSERT_TRUE(shown.triangleShown);
    const TileTriangle triangle = TileTriangleOf(8, Doc().state.centerX, Doc().state.centerY,
        Doc().state.rotation, DefaultTileCell(kWidth, kHeight));
    const SourcePoint corners[3] = { triangle.a, triangle.b, triangle.c };
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(shown.triangle[i][0], corners[i].x) << i;
        EXPECT_DOUBLE_EQ(shown.triangle[i][1], corners[i].y) << i;
    }
    // A count that does not tile shows no triangle.
    Choose(Doc().state.mainWindow->facetAction(14));
    EXPECT_FALSE(mark().triangleShown);
}

// A cell of 0 in the view means the picture's default. Typing the default's own number keeps the
// 0, so the cell is not pinned to that number.
TEST_F(TileAndSmooth, TheWedgeDialogSetsTheTilesCellAndRefusesOneOutOfRange)
{
    Choose(Doc().state.mainWindow->facetAction(12));
    // Left as filled in, the cell stays the picture's default.
    TypeTileCell(std::to_string(DefaultTileCell(kWidth, kHeight)));
    EXPECT_EQ(Doc().view.tileCell, 0);

    struct Refused
    {
        const char* text;
    };
    // The first two lie just outside the limits of 4 and 240, the third is in range but not whole,
    // and the last is no number.
    for (const Refused c :
        { Refused { "3" }, Refused { "241" }, Refused { "12.5" }, Refused { "many" } }) {
        std::string refusal;
        TypeTileCell(c.text, &refusal);
        EXPECT_EQ(refusal,
            "The tile cell must be a whole number from 4 to 240, the picture's longer side.")
            << c.text;
        EXPECT_EQ(Doc().view.tileCell, 0) << c.text;
    }

    TypeTileCell("33");
    EXPECT_EQ(Doc().view.tileCell, 33);
    Choose(Doc().state.mainWindow->seamlessTileAction);
    // Shows that the typed cell reaches the render and is not merely stored.
    EXPECT_TRUE(SamePicture(Painted(), ReferenceOf(Tile(33))));
    // An empty field gives the default back.
    TypeTileCell("");
    EXPECT_EQ(Doc().view.tileCell, 0);
    EXPECT_TRUE(failures.empty());
}

// The shortcut works as a switch, so it is pressed twice, and each time the setting and the menu's
// check mark must change together.
TEST_F(TileAndSmooth, SmoothEdgesIsCheckableAndItsF5PaintsTheSmoothKaleidoscope)
{
    EXPECT_FALSE(Doc().state.mainWindow->smoothEdgesAction->isChecked());
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    PumpMessages();
    EXPECT_TRUE(Doc().view.smooth);
    EXPECT_TRUE(Doc().state.mainWindow->smoothEdgesAction->isChecked());

    Choose(Doc().state.mainWindow->kaleidoscopeAction);
    RenderState wedge;
    wedge.facetCount = 14;
    wedge.centerX = Doc().state.centerX;
    wedge.centerY = Doc().state.centerY;
    wedge.rotation = Doc().state.rotation;
    Image smooth(kWidth, kHeight);
    // The expected picture comes from the smooth renderer itself, so a command that ignored the
    // setting and painted the plain kaleidoscope would fail.
    RenderSmoothKaleidoscope(
        wedge, *Doc().state.mainWindow->sourceImage->Picture().Bitmap(), smooth, 1);
    EXPECT_TRUE(SamePicture(Painted(), ReferenceOf(smooth)));

    QTest::keyClick(Doc().state.mainWindow, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    PumpMessages();
    EXPECT_FALSE(Doc().view.smooth);
    EXPECT_FALSE(Doc().state.mainWindow->smoothEdgesAction->isChecked());
}

// The saved cell is rendered for the file alone. The painted picture and the unsaved flag
// therefore have to be the same afterwards as before.
TEST_F(TileAndSmooth, SaveTileCellWritesThePeriodCellAndLeavesTheKaleidoscopeAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Choose(Doc().state.mainWindow->smoothEdgesAction);
    Choose(Doc().state.mainWindow->facetAction(12));
    Doc().view.tileCell = 20;
    const Image kaleidoscope(*Painted());
    const std::string file = folder.filePath("cell.png").toStdString();
    SaveTileCellPicture(file);
    ASSERT_TRUE(FinishFileJobs());
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(Doc().view.notice, "Saved cell.png");

    // 2L x 2 sqrt(3) L, rounded: 40 x 69, smooth as Smooth Edges asks.
    const TileCellSize size = PeriodCellSize(12, 20);
    ASSERT_EQ(size.width, 40);
    ASSERT_EQ(size.height, 69);
    RenderState wedge;
    wedge.facetCount = 12;
    wedge.centerX = Doc().state.centerX;
    wedge.centerY = Doc().state.centerY;
    wedge.rotation = Doc().state.rotation;
    Image expected(size.width, size.height);
    RenderSmoothTile(wedge, 20, PeriodCellLayout(12, 20, size.width, size.height),
        *Doc().state.mainWindow->sourceImage->Picture().Bitmap(), expected, 1);
    HeldPicture saved;
    // PNG keeps pixels exactly, so the file can be compared pixel by pixel with the rendered cell.
    saved.LoadFromFile(file);
    EXPECT_TRUE(SamePicture(saved.Bitmap(), ReferenceOf(expected)));
    EXPECT_TRUE(SamePicture(Painted(), ReferenceOf(kaleidoscope)));
    EXPECT_FALSE(Doc().state.mainWindow->unsaved);

    // At a count that does not tile: refused, no file.
    Choose(Doc().state.mainWindow->facetAction(14));
    const std::string refused = folder.filePath("refused.png").toStdString();
    try {
        // The refusal is thrown to the caller before any job starts, which is why no job is
        // running afterwards and no file exists. Returning normally counts as a failure.
        SaveTileCellPicture(refused);
        ADD_FAILURE() << "a tile at 14 facets was saved";
    } catch (const InvalidOperationError& refusal) {
        EXPECT_EQ(refusal.Message, "A tile needs 6, 8 or 12 facets");
    }
    EXPECT_FALSE(PictureFileJobRunning());
    EXPECT_FALSE(std::filesystem::exists(refused));
}

} // namespace
