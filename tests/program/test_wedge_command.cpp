// The Wedge… dialog: apex, angle and facet count typed as numbers give the
// very wedge that a press, a right-button turn and the facets menu give, in
// the state, the status bar, the outline and the live preview; numbers
// outside the picture or the accepted ranges are refused with a message and
// the dialog stays open; Cancel changes nothing.

#include "main_window_fixture.h"
#include "windows/document.h"

#include "platform/dispatch.h"
#include "platform/number_dialog.h"
#include "windows/main_view.h"
#include "windows/wedge_command.h"

#include <cstdint>
#include <numbers>
#include <ostream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// What a wedge leaves behind in the window: the state, the status bar's
// wedge panels, and the pixels of the source (with its outline) and of the
// live preview.
struct WedgeResult
{
    float centerX = 0, centerY = 0, rotation = 0;
    std::int32_t facetCount = 0, stopFlag = 0;
    float heldButton = 0;
    std::string apexPanel, facetsPanel, anglePanel;
    bool facetItemChecked = false;
    // What the view draws over the source: the outline and the fixed apex.
    WedgeMark mark;
    std::vector<Colour> source, preview;

    bool operator==(const WedgeResult&) const = default;
};

void PrintTo(const WedgeResult& r, std::ostream* out)
{
    *out << "apex " << r.centerX << ", " << r.centerY << " rotation " << r.rotation << " facets "
         << r.facetCount << " stop " << r.stopFlag << " button " << r.heldButton << " ["
         << r.apexPanel << " | " << r.facetsPanel << " | " << r.anglePanel << "] checked "
         << r.facetItemChecked << " apex mark " << r.mark.apexShown << " at " << r.mark.apexX
         << ", " << r.mark.apexY << ", outline tip " << r.mark.tipX << ", " << r.mark.tipY << ", "
         << r.source.size() << " source and " << r.preview.size() << " preview pixels";
}

std::vector<Colour> PixelsOf(const HeldPicture& picture)
{
    std::vector<Colour> pixels;
    if (const Image* bitmap = picture.Bitmap())
        for (int y = 0; y < bitmap->Height(); ++y)
            for (int x = 0; x < bitmap->Width(); ++x)
                pixels.push_back(bitmap->canvas.GetPixel(x, y));
    return pixels;
}

// A picture whose every pixel differs from its neighbours.
Image Pattern(int width, int height)
{
    Image bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.canvas.Pixels[x][y] = RgbColour((x * 7) & 255, (y * 13) & 255, (x * y) & 255);
    return bitmap;
}

constexpr int kWidth = 200;
constexpr int kHeight = 150;

class WedgeCommand : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        App().OnNumberDialogOpen = nullptr;
        SetSource(Pattern(kWidth, kHeight));
        Start();
        // Ticks come only when a test asks for one.
        Doc().state.mainWindow->wedgeTimer->stop();
        Choose(Doc().state.mainWindow->liveAction);
        ASSERT_TRUE(Doc().state.mainWindow->previewImage->Visible());
        ASSERT_EQ(Doc().state.mainWindow->sourceImage->Zoom(), 1.0) << "pixels map one to one";
    }

    void TearDown() override
    {
        App().OnNumberDialogOpen = nullptr;
        MainWindowFixture::TearDown();
    }

    // The source picture afresh, the wedge at its start, the pointer away.
    void StartOver()
    {
        SetSource(Pattern(kWidth, kHeight));
        Doc().state.outlineFresh = 1;
        Doc().state.centerX = Doc().state.centerY = 0;
        Doc().state.pointerX = Doc().state.pointerY = 0;
        Doc().state.rotation = 0;
        Choose(Doc().state.mainWindow->facetAction(kDefaultFacetCount));
        Doc().view.hovering = false;
    }

    static void Tick()
    {
        Dispatch([] { Doc().state.mainWindow->onWedgeTimerTick(); });
    }

    static QPoint At(int x, int y)
    {
        const PictureView* image = Doc().state.mainWindow->sourceImage;
        return InWindow(Doc().state.mainWindow, image->Left() + x, image->Top() + y);
    }
    static QWindow* Window() { return Doc().state.mainWindow->windowHandle(); }

    // Over the menu bar, off the source picture.
    static void Park() { QTest::mouseMove(Window(), QPoint(1, 1)); }

    // A right-button press on the apex, held for steps ticks, then the
    // facets menu's item; the pointer then leaves the picture, as it does
    // for the dialog.
    static void PressAndTurn(int x, int y, int steps, int facets)
    {
        // The toolkit drops a move to where the pointer already is.
        Park();
        QTest::mouseMove(Window(), At(x, y));
        QTest::mousePress(Window(), Qt::RightButton, {}, At(x, y));
        for (int i = 0; i < steps; ++i)
            Tick();
        QTest::mouseRelease(Window(), Qt::RightButton, {}, At(x, y));
        Choose(Doc().state.mainWindow->facetAction(facets));
        Park();
    }

    // The Wedge… command by its key, answered by answer.
    static void TypeWedge(const std::function<void(NumberDialogInput&)>& answer)
    {
        // The key reaches the window that has the focus: the main window
        // again once an earlier dialog has closed.
        Doc().state.mainWindow->activateWindow();
        ASSERT_TRUE(PumpUntil([] { return Doc().state.mainWindow->isActiveWindow(); }));
        bool opened = false;
        App().OnNumberDialogOpen = [&](NumberDialogInput& dialog) {
            opened = true;
            answer(dialog);
        };
        QTest::keyClick(Doc().state.mainWindow, Qt::Key_F6);
        PumpMessages();
        App().OnNumberDialogOpen = nullptr;
        EXPECT_TRUE(opened) << "F6 opens the dialog";
    }

    static void TypeWedge(const std::vector<std::string>& texts)
    {
        TypeWedge([&](NumberDialogInput& dialog) {
            for (std::size_t i = 0; i < texts.size(); ++i)
                dialog.Type(static_cast<int>(i), texts[i]);
            dialog.PressEnter();
        });
    }

    // The window after a tick has drawn the outline and the screen is
    // brought up to date.
    static WedgeResult Result()
    {
        Tick();
        PumpMessages();
        EXPECT_TRUE(WaitForLivePreview());
        const StatusBar& bar = *Doc().state.mainWindow->statusBar;
        const QAction* item = Doc().state.mainWindow->facetAction(Doc().state.facetCount);
        return WedgeResult { Doc().state.centerX, Doc().state.centerY, Doc().state.rotation,
            Doc().state.facetCount, Doc().state.stopFlag, Doc().state.heldButton, bar.PanelText(3),
            bar.PanelText(4), bar.PanelText(5), item && item->isChecked(),
            Doc().state.mainWindow->sourceImage->Mark(),
            PixelsOf(Doc().state.mainWindow->sourceImage->Picture()),
            PixelsOf(Doc().state.mainWindow->previewImage->Picture()) };
    }
};

struct TypedCase
{
    const char* name;
    std::vector<std::string> texts;
    // The press, the turn's ticks and the facets item that give the same.
    int x, y, steps, facets;
};

void PrintTo(const TypedCase& c, std::ostream* out)
{
    *out << c.name;
}

class WedgeCommandTyped : public WedgeCommand, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(WedgeCommandTyped, GivesTheWedgeOfAPressATurnAndTheFacetsMenu)
{
    const TypedCase& c = GetParam();
    PressAndTurn(c.x, c.y, c.steps, c.facets);
    const WedgeResult byMouse = Result();
    EXPECT_FALSE(byMouse.preview.empty());

    StartOver();
    ASSERT_NE(Result(), byMouse) << "the start differs from the wedge to make";
    Doc().state.stopFlag = 0;
    TypeWedge(c.texts);
    EXPECT_EQ(Result(), byMouse);
    EXPECT_TRUE(byMouse.mark.apexShown) << "the pointer is off the picture: the apex is marked";
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, WedgeCommandTyped,
    ::testing::Values(TypedCase { "ten_steps", { "30", "40", "36", "8" }, 30, 40, 10, 8 },
        TypedCase { "corner_no_turn", { "0", "0", "0.0", "20" }, 0, 0, 0, 20 },
        TypedCase { "far_corner_last_step", { "199", "149", "356.4", "6" }, 199, 149, 99, 6 },
        TypedCase { "negative_wraps", { "60", "20", "-10.8", "12" }, 60, 20, 97, 12 },
        TypedCase { "full_turn_is_none", { "5", "6", "360", "16" }, 5, 6, 0, 16 },
        TypedCase { "spaces_and_signs", { " 7", "+8 ", "7.2\u00b0", "18" }, 7, 8, 2, 18 }),
    [](const ::testing::TestParamInfo<TypedCase>& row) { return std::string(row.param.name); });

TEST_F(WedgeCommand, AnAngleBetweenTheTurnsStepsIsTakenAsTyped)
{
    TypeWedge(std::vector<std::string> { "50", "60", "45", "10" });
    const float quarter = static_cast<float>(std::numbers::pi_v<long double> / 4);
    EXPECT_EQ(Doc().state.rotation, quarter);
    EXPECT_EQ(Doc().state.mainWindow->statusBar->PanelText(5), "Angle 45.0\u00b0");
    // The same direction the other way round.
    TypeWedge(std::vector<std::string> { "50", "60", "-315", "10" });
    EXPECT_EQ(Doc().state.rotation, quarter);
    EXPECT_EQ(RotationForDegrees(45), quarter);
    EXPECT_EQ(RotationForDegrees(-315), quarter);
    // Past where the turn wraps back to 0.
    EXPECT_EQ(RotationForDegrees(359.99), 0.0f);
    EXPECT_TRUE(failures.empty());
}

struct RefusedCase
{
    const char* name;
    WedgeField field;
    const char* text;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class WedgeCommandRefused : public WedgeCommand, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(WedgeCommandRefused, StaysOpenWithAMessageAndAMendedFieldIsTaken)
{
    const RefusedCase& c = GetParam();
    PressAndTurn(30, 40, 3, 8);
    const WedgeResult before = Result();
    std::vector<std::string> prefilled;
    std::string message;
    int focused = -1;
    bool openAfterRefusal = false;
    TypeWedge([&](NumberDialogInput& dialog) {
        for (int i = 0; i < dialog.FieldCount(); ++i)
            prefilled.push_back(dialog.Text(i));
        dialog.Type(kApexXField, "31");
        dialog.Type(c.field, c.text);
        dialog.PressEnter();
        openAfterRefusal = dialog.Open();
        message = dialog.Message();
        focused = dialog.FocusedField();
        // Cancel after the refusal changes nothing either.
        dialog.PressEscape();
    });
    // The tile's cell: the default for 200 x 150, a quarter of 150.
    EXPECT_EQ(prefilled, (std::vector<std::string> { "30", "40", "10.8", "8", "37" }));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(focused, c.field);
    EXPECT_EQ(Result(), before);

    // Mended, the same dialog takes it.
    TypeWedge([&](NumberDialogInput& dialog) {
        dialog.Type(c.field, c.text);
        dialog.PressEnter();
        dialog.Type(c.field, prefilled[static_cast<std::size_t>(c.field)]);
        dialog.Type(kApexXField, "31");
        dialog.PressEnter();
        openAfterRefusal = dialog.Open();
    });
    EXPECT_FALSE(openAfterRefusal);
    EXPECT_EQ(Doc().state.centerX, 31.0f);
    EXPECT_EQ(Doc().state.rotation, before.rotation);
    EXPECT_TRUE(failures.empty());
}

// The messages, word for word, for the 200 x 150 picture.
constexpr const char* kApexXRefused = "Apex X must be a whole number from 0 to 199: the apex lies "
                                      "inside the picture (200 \u00d7 150 pixels).";
constexpr const char* kApexYRefused = "Apex Y must be a whole number from 0 to 149: the apex lies "
                                      "inside the picture (200 \u00d7 150 pixels).";
constexpr const char* kAngleRefused
    = "The angle must be a number of degrees from -360 to 360, clockwise from the right.";
constexpr const char* kFacetsRefused = "The facet count must be 6, 8, 10, 12, 14, 16, 18 or 20.";
constexpr const char* kTileCellRefused
    = "The tile cell must be a whole number from 4 to 200, the picture's longer side.";

INSTANTIATE_TEST_SUITE_P(Table, WedgeCommandRefused,
    ::testing::Values(RefusedCase { "x_past_the_right_edge", kApexXField, "200", kApexXRefused },
        RefusedCase { "x_negative", kApexXField, "-1", kApexXRefused },
        RefusedCase { "x_fraction", kApexXField, "12.5", kApexXRefused },
        RefusedCase { "y_past_the_bottom", kApexYField, "150", kApexYRefused },
        RefusedCase { "angle_beyond_a_turn", kAngleField, "360.5", kAngleRefused },
        RefusedCase { "angle_not_a_number", kAngleField, "north", kAngleRefused },
        RefusedCase { "odd_facets", kFacetsField, "7", kFacetsRefused },
        RefusedCase { "too_many_facets", kFacetsField, "22", kFacetsRefused },
        RefusedCase { "tile_cell_too_small", kTileCellField, "3", kTileCellRefused },
        RefusedCase { "tile_cell_past_the_longer_side", kTileCellField, "201", kTileCellRefused }),
    [](const ::testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

TEST_F(WedgeCommand, CancelChangesNothing)
{
    PressAndTurn(30, 40, 10, 8);
    const WedgeResult before = Result();
    bool cancelled = false;
    TypeWedge([&](NumberDialogInput& dialog) {
        dialog.Type(kApexXField, "90");
        dialog.Type(kApexYField, "100");
        dialog.Type(kAngleField, "45");
        dialog.Type(kFacetsField, "20");
        dialog.PressEscape();
        cancelled = !dialog.Open();
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Result(), before);
    EXPECT_TRUE(failures.empty());
}

TEST_F(WedgeCommand, OkWithTheFieldsAsFilledKeepsTheWedgeExactly)
{
    // A typed angle turned on by the mouse: no value the dialog's one
    // decimal could give again.
    TypeWedge(std::vector<std::string> { "30", "40", "45", "8" });
    Park();
    QTest::mouseMove(Window(), At(30, 40));
    QTest::mousePress(Window(), Qt::RightButton, {}, At(30, 40));
    for (int i = 0; i < 3; ++i)
        Tick();
    QTest::mouseRelease(Window(), Qt::RightButton, {}, At(30, 40));
    Park();
    const WedgeResult before = Result();
    ASSERT_EQ(before.anglePanel, "Angle 55.8\u00b0");
    TypeWedge([](NumberDialogInput& dialog) { dialog.PressEnter(); });
    EXPECT_EQ(Result(), before);
    EXPECT_TRUE(failures.empty());
}

} // namespace
