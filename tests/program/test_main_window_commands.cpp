// The main window's commands and window events: what each does to the stop
// request, the view and the wedge selector's timer, chosen through the menu
// bar and the mouse as a person chooses them.

#include "main_window_fixture.h"

#include <optional>
#include <ostream>

using namespace zentriscal;
using namespace zentriscal::testing;

namespace {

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

void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}
void PrintTo(const StartState& s, std::ostream* out)
{
    *out << s.name;
}

const StartState kStartStates[] = {
    { "FromSourceViewRunning", 0, false, true },
    { "FromKaleidoscopeViewStopped", 1, true, false },
};

CommandCase FacetItem(const char* name, TMenuItem* TForm1::*item, int count)
{
    return { name, [item] { Choose(shared.Form1->*item); }, std::nullopt, View::Unchanged,
        std::nullopt, [count] { EXPECT_EQ(shared.facetCount, count); } };
}

std::vector<CommandCase> Commands()
{
    std::vector<CommandCase> cases = {
        { "Stop", [] { Choose(shared.Form1->Stop1); }, 1, View::Unchanged, std::nullopt, nullptr },
        { "ShowSource", [] { Choose(shared.Form1->ShowSource1); }, 1, View::Source, true, nullptr },
        { "ShowKaleid", [] { Choose(shared.Form1->ShowKaleid1); }, std::nullopt, View::Kaleidoscope,
            false, nullptr },
        { "LoadSave", [] { Choose(shared.Form1->LoadSave1); }, 1, View::Unchanged, false,
            [] {
                EXPECT_FALSE(shared.Form1->Visible());
                EXPECT_TRUE(Form2->Visible());
            } },
        { "Xfer2Source", [] { Choose(shared.Form1->Xfer2Source1); }, std::nullopt, View::Unchanged,
            std::nullopt,
            [] {
                const TBitmap* source = shared.Form1->Image1->Picture().Bitmap();
                const TBitmap* kaleidoscope = shared.Form1->Image2->Picture().Bitmap();
                ASSERT_NE(source, nullptr);
                ASSERT_NE(kaleidoscope, nullptr);
                EXPECT_NE(source, kaleidoscope);
                EXPECT_EQ(source->Width(), 90);
                EXPECT_EQ(shared.Form1->Image1->Width(), 90);
                EXPECT_EQ(shared.Form1->Image1->Height(), 70);
            } },
        { "Help", [] { Choose(shared.Form1->Help1); }, std::nullopt, View::Unchanged, std::nullopt,
            [] {
                EXPECT_EQ(Application->HelpFile, std::string(shared.startDir) + "/zentr.HLP");
                EXPECT_TRUE(Application->HelpViewerVisible());
            } },
        // Outside Image1 (8, 1, 241 x 97); over the spot of Image2, which is
        // either hidden or disabled, so the window takes the input.
        { "LeftClickOnTheWindow", [] { ClickAt(shared.Form1, 130, 110); }, 1, View::Unchanged,
            std::nullopt, nullptr },
        { "RightPressOnTheWindow",
            [] {
                PressAt(shared.Form1, 400, 300, Qt::RightButton);
                ReleaseAt(shared.Form1, 400, 300, Qt::RightButton);
            },
            1, View::Unchanged, std::nullopt, nullptr },
        { "PointerMovingOverTheWindow",
            [] {
                QTest::mouseMove(
                    shared.Form1->Window()->windowHandle(), InWindow(shared.Form1, 400, 300));
            },
            std::nullopt, View::Unchanged, std::nullopt, nullptr },
    };
    cases.push_back(FacetItem("Facets6", &TForm1::N61, 6));
    cases.push_back(FacetItem("Facets8", &TForm1::N81, 8));
    cases.push_back(FacetItem("Facets10", &TForm1::N101, 10));
    cases.push_back(FacetItem("Facets12", &TForm1::N121, 12));
    cases.push_back(FacetItem("Facets14", &TForm1::N141, 14));
    cases.push_back(FacetItem("Facets16", &TForm1::N161, 16));
    cases.push_back(FacetItem("Facets18", &TForm1::N181, 18));
    cases.push_back(FacetItem("Facets20", &TForm1::N201, 20));
    return cases;
}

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
    shared.Form1->Image2->Picture().SetGraphic(std::make_unique<TBitmap>(90, 70));
    shared.facetCount = state.kaleidoscopeView ? 14 : 10;
    const int facetsBefore = shared.facetCount;
    shared.stopFlag = state.stop;
    shared.Form1->Image1->SetVisible(!state.kaleidoscopeView);
    shared.Form1->Image2->SetVisible(state.kaleidoscopeView);
    shared.Form1->Timer1->SetEnabled(state.timer);

    command.issue();

    EXPECT_EQ(shared.stopFlag, command.stop.value_or(state.stop));
    const bool kaleidoscope = command.view == View::Unchanged ? state.kaleidoscopeView
                                                              : command.view == View::Kaleidoscope;
    EXPECT_EQ(shared.Form1->Image1->Visible(), !kaleidoscope);
    EXPECT_EQ(shared.Form1->Image2->Visible(), kaleidoscope);
    EXPECT_EQ(shared.Form1->Timer1->Enabled(), command.timer.value_or(state.timer));
    if (command.otherEffect)
        command.otherEffect();
    if (std::string(command.name).rfind("Facets", 0) != 0) {
        EXPECT_EQ(shared.facetCount, facetsBefore);
    }
    EXPECT_TRUE(failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MainWindowCommand,
    ::testing::Combine(::testing::ValuesIn(Commands()), ::testing::ValuesIn(kStartStates)),
    [](const ::testing::TestParamInfo<std::tuple<CommandCase, StartState>>& param) {
        return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

using MainWindowPictures = MainWindowFixture;

TEST_F(MainWindowPictures, ShowKaleidBeforeAnyLoadShowsAnEmptyPicture)
{
    Start();
    Choose(shared.Form1->ShowKaleid1);

    EXPECT_TRUE(shared.Form1->Image2->Visible());
    EXPECT_FALSE(shared.Form1->Image1->Visible());
    EXPECT_EQ(shared.Form1->Image2->Picture().Graphic(), nullptr);
    EXPECT_EQ(shared.Form1->Image2->Width(), 241);
    EXPECT_EQ(shared.Form1->Image2->Height(), 97);
}

TEST_F(MainWindowPictures, Xfer2SourceOfAnEmptyKaleidoscopeEmptiesTheSourceButKeepsItsSize)
{
    SetSource(TBitmap(160, 120));
    Start();
    shared.Form1->Timer1->SetEnabled(false);
    ASSERT_EQ(shared.Form1->Image2->Picture().Graphic(), nullptr);

    Choose(shared.Form1->Xfer2Source1);

    EXPECT_EQ(shared.Form1->Image1->Picture().Graphic(), nullptr);
    EXPECT_EQ(shared.Form1->Image1->Width(), 160);
    EXPECT_EQ(shared.Form1->Image1->Height(), 120);
    // The next use of its canvas gives a blank white picture of that size.
    TCanvas& canvas = shared.Form1->Image1->Canvas();
    const TBitmap* blank = shared.Form1->Image1->Picture().Bitmap();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->Width(), 160);
    EXPECT_EQ(blank->Height(), 120);
    EXPECT_EQ(canvas.GetPixel(0, 0), clWhite);
    EXPECT_EQ(canvas.GetPixel(159, 119), clWhite);
}

TEST_F(MainWindowPictures, Xfer2SourceAfterARenderGivesTheSourceAnIndependentCopy)
{
    Start();
    Choose(shared.Form1->Kaleidoscope1);
    shared.Form1->Timer1->SetEnabled(false);
    TBitmap* kaleidoscope = shared.Form1->Image2->Picture().Bitmap();
    ASSERT_NE(kaleidoscope, nullptr);
    const TColor centre = kaleidoscope->Canvas.GetPixel(120, 48);

    Choose(shared.Form1->Xfer2Source1);

    TBitmap* source = shared.Form1->Image1->Picture().Bitmap();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source, kaleidoscope);
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 241; ++x)
            ASSERT_EQ(source->Canvas.GetPixel(x, y), kaleidoscope->Canvas.GetPixel(x, y))
                << x << ", " << y;
    // Drawing on either leaves the other as it was.
    shared.Form1->Image1->Canvas().Pixels[120][48] = 0x0000FF;
    EXPECT_EQ(kaleidoscope->Canvas.GetPixel(120, 48), centre);
    const TColor corner = source->Canvas.GetPixel(10, 10);
    shared.Form1->Image2->Canvas().Pixels[10][10] = corner ^ 0x00FF00;
    EXPECT_EQ(source->Canvas.GetPixel(10, 10), corner);
    EXPECT_EQ(source->Canvas.GetPixel(120, 48), 0x0000FFu);
}

} // namespace
