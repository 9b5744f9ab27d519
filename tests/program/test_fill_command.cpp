// The Seamless Fill command in the window: it paints the engine's fill of the
// source, outline left out, into the kaleidoscope picture as a render command
// (view, timer, progress, Stop), and the live preview shows the fill from
// then on, until Kaleidoscope is chosen again.

#include "common/picture_comparison.h"
#include "common/sweep_fixture.h"
#include "main_window_fixture.h"
#include "windows/document.h"

#include "engine/seamless_fill.h"
#include "windows/main_view.h"

#include <optional>
#include <ostream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

constexpr int kWidth = 241;
constexpr int kHeight = 97;

// Shift+F5, as a person presses it; the command runs from the message loop.
void PressShiftF5()
{
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_F5, Qt::ShiftModifier);
    PumpMessages();
}

class FillCommand : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SetSource(Image(loaded));
        Start();
        // The wedge selector's ticks draw its outline into the source: the
        // tests draw it themselves where they need it.
        Doc().state.mainWindow->wedgeTimer->stop();
    }

    static void SetWedge(float apexX, float apexY, float rotation, int facets)
    {
        Doc().state.centerX = apexX;
        Doc().state.centerY = apexY;
        Doc().state.rotation = rotation;
        Doc().state.facetCount = facets;
    }

    // The engine's fill of source with the current wedge, at its size, on
    // one thread.
    static Image ExpectedFill(const Image& source)
    {
        RenderState wedge;
        wedge.centerX = Doc().state.centerX;
        wedge.centerY = Doc().state.centerY;
        wedge.rotation = Doc().state.rotation;
        wedge.facetCount = Doc().state.facetCount;
        Image fill(source.Width(), source.Height());
        RenderSeamlessFill(wedge, source, fill, 1);
        return fill;
    }
    // The fill of the picture as loaded: the command leaves out any outline
    // drawn into it since (the pointer may rest over it).
    Image ExpectedFill() const { return ExpectedFill(loaded); }

    const Image loaded = NoisePicture(kWidth, kHeight, 7);

    static Image* Source() { return Doc().state.mainWindow->sourceImage->Picture().Bitmap(); }
    static Image* Painted()
    {
        return Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    }

    // Whether row y of the painted picture holds the colours of row y of
    // expected.
    static bool SameRow(const Image& expected, int y)
    {
        for (int x = 0; x < expected.Width(); ++x)
            if (Painted()->canvas.GetPixel(x, y) != expected.canvas.GetPixel(x, y))
                return false;
        return true;
    }
};

struct WedgeCase
{
    const char* name;
    float apexX;
    float apexY;
    float rotation;
    int facets;
};

void PrintTo(const WedgeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FillOfWedge : public FillCommand, public ::testing::WithParamInterface<WedgeCase>
{
};

TEST_P(FillOfWedge, ShiftF5PaintsTheEnginesFillEveryPixelColoured)
{
    const WedgeCase& wedge = GetParam();
    SetWedge(wedge.apexX, wedge.apexY, wedge.rotation, wedge.facets);
    const Image expected = ExpectedFill();

    PressShiftF5();
    ASSERT_TRUE(WaitForRender());
    EXPECT_EQ(Doc().view.progress, 100);

    EXPECT_TRUE(SamePicture(Painted(), ReferenceOf(expected)));
    // No black corners, where the kaleidoscope leaves them.
    for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { kWidth - 1, 0 },
             std::pair { 0, kHeight - 1 }, std::pair { kWidth - 1, kHeight - 1 } })
        EXPECT_NE(Painted()->canvas.GetPixel(x, y), kBlack) << x << ", " << y;
    // The end state of a Kaleidoscope render.
    EXPECT_TRUE(SourceView());
    EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_EQ(Doc().state.stopFlag, 0);
    EXPECT_EQ(Doc().view.chosenRender, RenderKind::Fill);
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Wedges, FillOfWedge,
    ::testing::Values(WedgeCase { "InsideTurned", 60, 40, 0.5f, 14 },
        WedgeCase { "AtTheCorner", 0, 0, 0, 6 }, WedgeCase { "NearTheEdge", 230, 90, 2.5f, 20 }),
    [](const ::testing::TestParamInfo<WedgeCase>& param) { return std::string(param.param.name); });

TEST_F(FillCommand, SamplesTheSourceWithoutTheOutlineAndPutsItBack)
{
    SetWedge(100, 50, 1.0f, 10);
    const Image expected = ExpectedFill();
    Doc().state.pointerX = 120;
    Doc().state.pointerY = 48;
    Doc().state.mainWindow->DrawWedgeOnSource();
    const Image outlined(*Source());
    ASSERT_FALSE(SamePicture(&outlined, ReferenceOf(loaded)));

    Choose(Doc().state.mainWindow->seamlessFillAction);

    EXPECT_TRUE(SamePicture(Painted(), ReferenceOf(expected)));
    EXPECT_TRUE(SamePicture(Source(), ReferenceOf(outlined)));
    EXPECT_TRUE(failures.empty());
}

TEST_F(FillCommand, EscWhileItRunsStopsItAndTheWindowStaysUsable)
{
    // A picture the workers take far longer over than the key press takes.
    const Image large = NoisePicture(2400, 1800, 9);
    SetSource(Image(large));
    SetWedge(1000, 700, 0.5f, 14);
    // What the kaleidoscope picture held before: the rows the fill never
    // reached keep it.
    Image before(2400, 1800);
    before.canvas.Brush.Color = 0x0000FF; // red
    before.canvas.FillRect(Rect(0, 0, 2400, 1800));
    Doc().state.mainWindow->kaleidoscopeImage->Picture().SetBitmap(std::make_unique<Image>(before));
    const Image expected = ExpectedFill(large);

    PressShiftF5();
    // The command returned with the fill under way on the workers.
    ASSERT_TRUE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_TRUE(KaleidoscopeView());
    EXPECT_FALSE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_TRUE(RenderRunning(*Doc().state.mainWindow));
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_Escape);
    PumpMessages();

    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_EQ(Doc().state.stopFlag, 1);
    // Row by row, the fill stopped between bands: each row is the fill's
    // or the old picture's, and the last was never reached.
    int filled = 0;
    for (int y = 0; y < 1800; ++y) {
        const bool fill = SameRow(expected, y);
        filled += fill;
        ASSERT_TRUE(fill || SameRow(before, y)) << "row " << y;
        if (y > 0 && fill) {
            ASSERT_TRUE(SameRow(expected, y - 1)) << "rows are painted from the top";
        }
    }
    EXPECT_LT(filled, 1800);
    EXPECT_TRUE(SourceView());
    EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));

    // The next one runs to the end.
    Doc().state.mainWindow->wedgeTimer->stop();
    PressShiftF5();
    ASSERT_TRUE(WaitForRender());
    EXPECT_TRUE(SamePicture(Painted(), ReferenceOf(expected)));
    EXPECT_EQ(Doc().state.stopFlag, 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(FillCommand, LiveShowsTheFillUntilKaleidoscopeIsChosen)
{
    SetWedge(60, 40, 0.5f, 12);
    const Image expected = ExpectedFill();
    Choose(Doc().state.mainWindow->liveAction);
    ASSERT_TRUE(Doc().state.mainWindow->previewImage->Visible());
    ASSERT_DOUBLE_EQ(PreviewZoom(*Doc().state.mainWindow), 1.0) << "the source fits its half";
    const auto preview = [] { return Doc().state.mainWindow->previewImage->Picture().Bitmap(); };
    ASSERT_FALSE(SamePicture(preview(), ReferenceOf(expected)));

    Choose(Doc().state.mainWindow->seamlessFillAction);
    EXPECT_TRUE(PumpUntil(
        [&] { return static_cast<bool>(SamePicture(preview(), ReferenceOf(expected))); }));

    // At full scale the preview is the command's picture, kaleidoscope
    // again once Kaleidoscope is chosen.
    Doc().state.mainWindow->wedgeTimer->stop();
    Choose(Doc().state.mainWindow->kaleidoscopeAction);
    EXPECT_EQ(Doc().view.chosenRender, RenderKind::Kaleidoscope);
    const Image kaleidoscope(*Painted());
    EXPECT_TRUE(PumpUntil(
        [&] { return static_cast<bool>(SamePicture(preview(), ReferenceOf(kaleidoscope))); }));
    EXPECT_TRUE(failures.empty());
}

} // namespace
