// The main window's commands and window events: what each does to the stop
// request, the view and the wedge selector's timer, chosen through the menu
// bar and the mouse as a person chooses them.

#include "main_window_fixture.h"
#include "windows/document.h"

#include <optional>
#include <ostream>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Unchanged names no view of its own: the test resolves it to the view the start state set up, so
// one row serves both start states.
enum class View { Unchanged, Source, Kaleidoscope };

struct CommandCase
{
    const char* name;
    std::function<void()> issue;
    std::optional<int> stop; // nullopt: left as it was
    View view;
    std::optional<bool> timer; // nullopt: left as it was
    // Checks the command's other effect (may be empty).
    std::function<void()> otherEffect;
};

// Where a command finds the window: the stop request, the view and the
// timer; the second state is the opposite of the first in every one.
struct StartState
{
    const char* name;
    int stop;
    bool kaleidoscopeView;
    bool timer;
};

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of their types. Failure messages then show the case's name instead of its raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}
void PrintTo(const StartState& s, std::ostream* out)
{
    *out << s.name;
}

// A command that should leave something alone is seen from both sides. One that wrongly set the
// stop flag to 1 would pass from the second state, where it is 1 already, and fail from the first.
const StartState kStartStates[] = {
    { "FromSourceViewRunning", 0, false, true },
    { "FromKaleidoscopeViewStopped", 1, true, false },
};

CommandCase FacetItem(const char* name, int count)
{
    // count is captured by value because both lambdas run long after this function has returned.
    // The name is kept only as a pointer, so callers must pass a string that outlives the table,
    // such as a literal.
    return { name, [count] { Choose(Doc().state.mainWindow->facetAction(count)); }, std::nullopt,
        View::Unchanged, std::nullopt, [count] { EXPECT_EQ(Doc().state.facetCount, count); } };
}

// GoogleTest builds this table while registering tests, before a fixture has made a window. Each
// row must therefore reach Doc() inside its lambdas, never while the table is being filled.
std::vector<CommandCase> Commands()
{
    std::vector<CommandCase> cases = {
        { "Stop", [] { Choose(Doc().state.mainWindow->stopAction); }, 1, View::Unchanged,
            std::nullopt, nullptr },
        { "ShowSource", [] { Choose(Doc().state.mainWindow->showSourceAction); }, 1, View::Source,
            true, nullptr },
        { "ShowKaleid", [] { Choose(Doc().state.mainWindow->showKaleidAction); }, std::nullopt,
            View::Kaleidoscope, false, nullptr },
        { "LoadSave", [] { Choose(Doc().state.mainWindow->loadSaveAction); }, 1, View::Unchanged,
            false,
            [] {
                EXPECT_FALSE(Doc().state.mainWindow->isVisible());
                EXPECT_TRUE(Doc().loadSaveWindow->isVisible());
            } },
        { "Xfer2Source", [] { Choose(Doc().state.mainWindow->xfer2SourceAction); }, std::nullopt,
            View::Source, true,
            [] {
                const Image* source = Doc().state.mainWindow->sourceImage->Picture().Bitmap();
                const Image* kaleidoscope
                    = Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
                ASSERT_NE(source, nullptr);
                ASSERT_NE(kaleidoscope, nullptr);
                EXPECT_NE(source, kaleidoscope);
                // The 90 x 70 picture is the one the test body puts into kaleidoscopeImage before
                // issuing the command. The source must hold its own image of that size, and its
                // control must take the size too.
                EXPECT_EQ(source->Width(), 90);
                EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 90);
                EXPECT_EQ(Doc().state.mainWindow->sourceImage->Height(), 70);
            } },
        { "Help", [] { Choose(Doc().state.mainWindow->helpAction); }, std::nullopt, View::Unchanged,
            std::nullopt,
            [] {
                EXPECT_EQ(Doc().help.FileName(), Doc().state.startDir + "/zentr.HLP");
                EXPECT_TRUE(Doc().help.Visible());
            } },
        // Outside sourceImage (8, 1, 241 x 97); over the spot of kaleidoscopeImage, which is
        // either hidden or disabled, so the window takes the input.
        { "LeftClickOnTheWindow", [] { ClickAt(Doc().state.mainWindow, 130, 110); }, 1,
            View::Unchanged, std::nullopt, nullptr },
        { "RightPressOnTheWindow",
            [] {
                // The stop flag is read only after the release, so this row does not tell which of
                // the two events set it.
                PressAt(Doc().state.mainWindow, 400, 300, Qt::RightButton);
                ReleaseAt(Doc().state.mainWindow, 400, 300, Qt::RightButton);
            },
            1, View::Unchanged, std::nullopt, nullptr },
        { "PointerMovingOverTheWindow",
            [] {
                QTest::mouseMove(Doc().state.mainWindow->windowHandle(),
                    InWindow(Doc().state.mainWindow, 400, 300));
            },
            std::nullopt, View::Unchanged, std::nullopt, nullptr },
    };
    cases.push_back(FacetItem("Facets6", 6));
    cases.push_back(FacetItem("Facets8", 8));
    cases.push_back(FacetItem("Facets10", 10));
    cases.push_back(FacetItem("Facets12", 12));
    cases.push_back(FacetItem("Facets14", 14));
    cases.push_back(FacetItem("Facets16", 16));
    cases.push_back(FacetItem("Facets18", 18));
    cases.push_back(FacetItem("Facets20", 20));
    return cases;
}

// Combine yields tuples, hence the parameter type: 17 commands times 2 start states gives 34
// tests.
class MainWindowCommand : public MainWindowFixture,
                          public ::testing::WithParamInterface<std::tuple<CommandCase, StartState>>
{
};

TEST_P(MainWindowCommand, ChangesStopViewAndTimerAsItShould)
{
    const auto& [command, state] = GetParam();
    Start();
    // A kaleidoscope picture that is not the source's size, so that a copy
    // shows; a facet count that the facet items change.
    Doc().state.mainWindow->kaleidoscopeImage->Picture().SetBitmap(std::make_unique<Image>(90, 70));
    // No facet item can pass by doing nothing in both states. Facets10 starts from 10 in the
    // source view, where no change would show, but from 14 in the kaleidoscope view.
    Doc().state.facetCount = state.kaleidoscopeView ? 14 : 10;
    const int facetsBefore = Doc().state.facetCount;
    // The start state is applied after Start(), because showing the window turns the timer on and
    // would overwrite it.
    Doc().state.stopFlag = state.stop;
    Doc().state.mainWindow->sourceImage->setVisible(!state.kaleidoscopeView);
    Doc().state.mainWindow->kaleidoscopeImage->setVisible(state.kaleidoscopeView);
    if (state.timer)
        Doc().state.mainWindow->wedgeTimer->start();
    else
        Doc().state.mainWindow->wedgeTimer->stop();

    command.issue();

    // An empty optional falls back to the start value. From FromSourceViewRunning, Stop expects 1,
    // while ShowKaleid has nullopt and expects the 0 it started with.
    EXPECT_EQ(Doc().state.stopFlag, command.stop.value_or(state.stop));
    // One flag settles both checks below, since exactly one of the two pictures may be visible
    // after a command.
    const bool kaleidoscope = command.view == View::Unchanged ? state.kaleidoscopeView
                                                              : command.view == View::Kaleidoscope;
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Visible(), !kaleidoscope);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Visible(), kaleidoscope);
    EXPECT_EQ(Doc().state.mainWindow->wedgeTimer->isActive(), command.timer.value_or(state.timer));
    // Calling an empty std::function throws, and rows without a further effect hold nullptr here.
    if (command.otherEffect)
        command.otherEffect();
    // With position 0, rfind looks only at the start of the name, so this is a prefix test. The
    // facet rows check the count in otherEffect; the other commands must leave it alone.
    if (std::string(command.name).rfind("Facets", 0) != 0) {
        EXPECT_EQ(Doc().state.facetCount, facetsBefore);
    }
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MainWindowCommand,
    ::testing::Combine(::testing::ValuesIn(Commands()), ::testing::ValuesIn(kStartStates)),
    [](const ::testing::TestParamInfo<std::tuple<CommandCase, StartState>>& param) {
        // Gives names such as Stop_FromSourceViewRunning. GoogleTest needs them unique and made of
        // letters, digits and underscores, which binds the name fields in both tables.
        return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

using MainWindowPictures = MainWindowFixture;

TEST_F(MainWindowPictures, ShowKaleidBeforeAnyLoadShowsAnEmptyPicture)
{
    Start();
    Choose(Doc().state.mainWindow->showKaleidAction);

    EXPECT_TRUE(Doc().state.mainWindow->kaleidoscopeImage->Visible());
    EXPECT_FALSE(Doc().state.mainWindow->sourceImage->Visible());
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), nullptr);
    // Without a picture there is no size to adopt, so the control keeps the 241 x 97 it was
    // created with.
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Width(), 241);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Height(), 97);
}

TEST_F(MainWindowPictures, Xfer2SourceOfAnEmptyKaleidoscopeEmptiesTheSourceButKeepsItsSize)
{
    SetSource(Image(160, 120));
    Start();
    // A tick draws the wedge outline into a picture, so none may come while the test sets up. The
    // command starts the timer again itself.
    Doc().state.mainWindow->wedgeTimer->stop();
    ASSERT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), nullptr);

    Choose(Doc().state.mainWindow->xfer2SourceAction);

    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), nullptr);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 160);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Height(), 120);
    // The next use of its canvas gives a blank white picture of that size.
    Canvas& canvas = Doc().state.mainWindow->sourceImage->PictureCanvas();
    // Read after PictureCanvas(), as that call creates the image; Bitmap() was still null a few
    // lines above.
    const Image* blank = Doc().state.mainWindow->sourceImage->Picture().Bitmap();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->Width(), 160);
    EXPECT_EQ(blank->Height(), 120);
    EXPECT_EQ(canvas.GetPixel(0, 0), kWhite);
    // The last pixel of a 160 x 120 picture, so both ends of the blank are checked.
    EXPECT_EQ(canvas.GetPixel(159, 119), kWhite);
}

TEST_F(MainWindowPictures, Xfer2SourceAfterARenderGivesTheSourceAnIndependentCopy)
{
    Start();
    Choose(Doc().state.mainWindow->kaleidoscopeAction);
    Doc().state.mainWindow->wedgeTimer->stop();
    Image* kaleidoscope = Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(kaleidoscope, nullptr);
    // The middle of the 241 x 97 picture (241 / 2 = 120, 97 / 2 = 48), kept to compare with after
    // the source is drawn on.
    const Colour centre = kaleidoscope->canvas.GetPixel(120, 48);

    Choose(Doc().state.mainWindow->xfer2SourceAction);

    Image* source = Doc().state.mainWindow->sourceImage->Picture().Bitmap();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source, kaleidoscope);
    // ASSERT ends the test at the first differing pixel; EXPECT could report up to 23377 of them.
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 241; ++x)
            ASSERT_EQ(source->canvas.GetPixel(x, y), kaleidoscope->canvas.GetPixel(x, y))
                << x << ", " << y;
    // Drawing on either leaves the other as it was.
    Doc().state.mainWindow->sourceImage->PictureCanvas().Pixels[120][48] = 0x0000FF;
    EXPECT_EQ(kaleidoscope->canvas.GetPixel(120, 48), centre);
    const Colour corner = source->canvas.GetPixel(10, 10);
    // The exclusive or flips the whole middle byte, so the colour written is sure to differ from
    // corner: 0x123456 would become 0x12CB56.
    Doc().state.mainWindow->kaleidoscopeImage->PictureCanvas().Pixels[10][10] = corner ^ 0x00FF00;
    EXPECT_EQ(source->canvas.GetPixel(10, 10), corner);
    EXPECT_EQ(source->canvas.GetPixel(120, 48), 0x0000FFu);
}

} // namespace
