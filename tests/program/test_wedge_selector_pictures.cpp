// The wedge outline when the source picture changes under it (a load, a
// transfer of the kaleidoscope, a return without loading), when a render
// samples it, and when the source picture is no bitmap.

#include "test_wedge_selector_fixture.h"
#include "windows/document.h"

#include "common/reference_kaleidoscope.h"

#include <QDir>
#include <QTemporaryDir>

#include <ostream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

using WedgeSourceChange = WedgeSelectorFixture;

// What the user does after the source picture changed, and the outline that
// the picture must then hold alone.
enum class After { tick, move, turn };

const char* NameOf(After after)
{
    return after == After::tick ? "tick" : after == After::move ? "move" : "turn";
}

void PrintTo(After after, std::ostream* out)
{
    *out << NameOf(after);
}

class WedgeAfterChange : public WedgeSelectorFixture, public ::testing::WithParamInterface<After>
{
protected:
    // Moves the outline to (70, 30) and turns it a little, so that an old
    // outline is in the picture when it changes.
    void DrawAnOutline()
    {
        Move(70, 30);
        Press(Qt::RightButton, 70, 30);
        Ticks(4);
        Release(Qt::RightButton, 70, 30);
    }

    // Does what the parameter says and returns the outline now expected.
    Outline Act()
    {
        switch (GetParam()) {
        case After::tick:
            Tick();
            return OutlineAt(70, 30, Doc().state.rotation, 14);
        case After::move:
            Move(90, 41);
            return OutlineAt(90, 41, Doc().state.rotation, 14);
        case After::turn:
            Press(Qt::RightButton, 70, 30);
            Ticks(3);
            Release(Qt::RightButton, 70, 30);
            return OutlineAt(70, 30, Doc().state.rotation, 14);
        }
        return {};
    }
};

TEST_P(WedgeAfterChange, AfterTransferringTheKaleidoscopeThePictureHoldsOnlyTheCurrentOutline)
{
    Start();
    Doc().state.mainWindow->kaleidoscopeImage->Picture().SetBitmap(PatternBitmap(241, 97, 9));
    const Pixels kaleidoscope
        = PixelsOf(*Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap());
    DrawAnOutline();
    Choose(Doc().state.mainWindow->xfer2SourceAction);
    EXPECT_TRUE(SamePixels(Source(), kaleidoscope));
    const Outline current = Act();
    EXPECT_TRUE(SamePixels(Source(), WithOutline(kaleidoscope, current))) << NameOf(GetParam());
    EXPECT_TRUE(
        SamePixels(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), kaleidoscope));
    EXPECT_TRUE(failures.empty());
}

TEST_P(WedgeAfterChange, AfterALoadThePictureHoldsOnlyTheCurrentOutline)
{
    Start();
    DrawAnOutline();
    // A completed load, as the Load/Save window does it.
    Choose(Doc().state.mainWindow->loadSaveAction);
    ASSERT_TRUE(Doc().loadSaveWindow->isVisible());
    HeldPicture loaded;
    loaded.SetBitmap(PatternBitmap(200, 150, 21));
    const Pixels picture = PixelsOf(*loaded.Bitmap());
    Doc().state.mainWindow->sourceImage->Picture().Assign(loaded);
    Doc().state.mainWindow->newSourceLoaded = true;
    Doc().state.mainWindow->showInFront();
    Doc().loadSaveWindow->hide();
    QuietClock();
    EXPECT_TRUE(timerWasOn);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 200);
    const Outline current = Act();
    EXPECT_TRUE(SamePixels(Source(), WithOutline(picture, current))) << NameOf(GetParam());
    // The kaleidoscope picture got the new picture as it was loaded.
    EXPECT_TRUE(SamePixels(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), picture));
    EXPECT_TRUE(failures.empty());
}

TEST_P(WedgeAfterChange, AfterTheLoadSaveWindowLoadsAFileThePictureHoldsOnlyTheCurrentOutline)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = QDir(folder.path()).filePath("new source.bmp").toStdString();
    HeldPicture saved;
    saved.SetBitmap(PatternBitmap(200, 150, 33));
    saved.SaveToFile(file);
    const Pixels picture = PixelsOf(*saved.Bitmap());
    Start();
    DrawAnOutline();
    Choose(Doc().state.mainWindow->loadSaveAction);
    Doc().loadSaveWindow->fileNameBox->setText(QString::fromStdString(file));
    Doc().loadSaveWindow->loadButton->click();
    FinishFileJobs();
    ASSERT_TRUE(failures.empty()) << failures.front();
    ASSERT_TRUE(Doc().state.mainWindow->isVisible());
    QuietClock();
    const Outline current = Act();
    EXPECT_TRUE(SamePixels(Source(), WithOutline(picture, current))) << NameOf(GetParam());
    EXPECT_TRUE(SamePixels(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), picture));
}

TEST_P(WedgeAfterChange, AfterAReturnWithoutLoadingThePictureHoldsOnlyTheCurrentOutline)
{
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(PatternBitmap(241, 97, 17));
    const Pixels original = SourcePixels();
    Start();
    DrawAnOutline();
    Choose(Doc().state.mainWindow->loadSaveAction);
    ASSERT_TRUE(Doc().loadSaveWindow->isVisible());
    Doc().loadSaveWindow->returnButton->click();
    ASSERT_TRUE(Doc().state.mainWindow->isVisible());
    QuietClock();
    EXPECT_TRUE(timerWasOn);
    EXPECT_EQ(Doc().state.outlineFresh, 0);
    const Outline current = Act();
    EXPECT_TRUE(SamePixels(Source(), WithOutline(original, current))) << NameOf(GetParam());
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(TickMoveOrTurn, WedgeAfterChange,
    ::testing::Values(After::tick, After::move, After::turn),
    [](const ::testing::TestParamInfo<After>& param) { return std::string(NameOf(param.param)); });

TEST_F(WedgeSourceChange, TransferringAnEmptyKaleidoscopeGivesABlankPictureWithTheOutlineAlone)
{
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(PatternBitmap(241, 97, 2));
    Start();
    Move(12, 80);
    Choose(Doc().state.mainWindow->xfer2SourceAction);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), nullptr);
    Tick();
    EXPECT_TRUE(SamePixels(Source(), WithOutline(WhitePixels(241, 97), OutlineAt(12, 80, 0, 14))));
}

ReferencePicture ReferenceOf(const Pixels& pixels)
{
    return ReferencePicture { pixels.width, pixels.height, pixels.rgb };
}

TEST_F(WedgeSourceChange, ARenderSamplesTheSourceWithoutTheWedgeOutline)
{
    Doc().state.mainWindow->sourceImage->Picture().SetBitmap(PatternBitmap(241, 97, 40));
    const Pixels original = SourcePixels();
    Start();
    Move(120, 48);
    Press(Qt::RightButton, 120, 48);
    Ticks(9);
    Release(Qt::RightButton, 120, 48);
    const Pixels withOutline = SourcePixels();
    ASSERT_TRUE(
        SamePixels(Source(), WithOutline(original, OutlineAt(120, 48, Doc().state.rotation, 14))));

    Choose(Doc().state.mainWindow->kaleidoscopeAction);
    QuietClock();

    // The kaleidoscope is that of the picture as it was loaded.
    ReferenceRender render;
    render.apexX = 120;
    render.apexY = 48;
    render.turn = Doc().state.rotation;
    render.facets = 14;
    ReferencePicture expected { 241, 97, std::vector<std::uint32_t>(241 * 97) };
    ReferenceKaleidoscope(ReferenceOf(original), expected, render);
    EXPECT_TRUE(SamePixels(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(),
        Pixels { 241, 97, expected.rgb }));
    // With the outline sampled it would differ: the case shows the mend.
    ReferencePicture sampledOutline { 241, 97, std::vector<std::uint32_t>(241 * 97) };
    ReferenceKaleidoscope(ReferenceOf(withOutline), sampledOutline, render);
    EXPECT_NE(sampledOutline.rgb, expected.rgb);
    // The outline is back in the source view, where it was, and the next
    // move erases it as usual.
    EXPECT_TRUE(SamePixels(Source(), withOutline));
    Move(60, 30);
    EXPECT_TRUE(
        SamePixels(Source(), WithOutline(original, OutlineAt(60, 30, Doc().state.rotation, 14))));
    EXPECT_TRUE(failures.empty());
}

} // namespace
