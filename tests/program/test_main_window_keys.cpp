// The main window's keys: each chooses its command, and the facets menu's
// check mark follows the count however it changes.

#include "main_window_fixture.h"
#include "windows/document.h"

#include "windows/main_commands.h"
#include "windows/main_view.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QTextBrowser>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

using MainWindowKeys = MainWindowFixture;

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(Doc().state.mainWindow, key, modifiers);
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
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_F5);
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_Escape);
    PumpMessages();
    EXPECT_FALSE(RenderRunning(*Doc().state.mainWindow));
    EXPECT_EQ(Doc().state.stopFlag, 1);
    EXPECT_FALSE(Doc().state.mainWindow->unsaved) << "a stopped render leaves nothing unsaved";
    EXPECT_TRUE(SourceView());

    Press(Qt::Key_T, Qt::ControlModifier);
    const Image* transferred = Doc().state.mainWindow->sourceImage->Picture().Bitmap();
    const Image* kaleidoscope = Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    ASSERT_NE(transferred, nullptr);
    ASSERT_NE(transferred, kaleidoscope);
    EXPECT_EQ(transferred->canvas.GetPixel(30, 20), kaleidoscope->canvas.GetPixel(30, 20));
    EXPECT_NE(transferred->canvas.GetPixel(1, 1), 0x123456u)
        << "the source is the kaleidoscope now";

    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(Doc().view.live);

    Press(Qt::Key_F1);
    EXPECT_TRUE(Doc().help.Visible());
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QTextBrowser*>(window))
            window->close();
    Doc().state.mainWindow->activateWindow();
    ASSERT_TRUE(PumpUntil([] { return Doc().state.mainWindow->isActiveWindow(); }));

    // Ctrl+O is Open...; the Load/Save window answers Ctrl+Shift+O.
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return Doc().loadSaveWindow->isVisible(); }));
    EXPECT_FALSE(Doc().state.mainWindow->isVisible());
    EXPECT_TRUE(failures.empty());
}

TEST_F(MainWindowKeys, BracketsStepTheFacetCountAndTheCheckMarkFollowsIt)
{
    Start();
    const std::vector<QAction*> items
        = { Doc().state.mainWindow->facetAction(6), Doc().state.mainWindow->facetAction(8),
              Doc().state.mainWindow->facetAction(10), Doc().state.mainWindow->facetAction(12),
              Doc().state.mainWindow->facetAction(14), Doc().state.mainWindow->facetAction(16),
              Doc().state.mainWindow->facetAction(18), Doc().state.mainWindow->facetAction(20) };
    const auto checkedCount = [&] {
        int checked = 0;
        int count = 0;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->isChecked()) {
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
        EXPECT_EQ(Doc().state.facetCount, step.count);
        EXPECT_EQ(checkedCount(), step.count);
    }
    Choose(Doc().state.mainWindow->facetAction(6));
    EXPECT_EQ(checkedCount(), 6);
    Press(Qt::Key_BracketLeft);
    EXPECT_EQ(Doc().state.facetCount, 6);
    // However the count changes, the mark follows at the next refresh.
    Doc().state.facetCount = 10;
    PumpMessages();
    EXPECT_EQ(checkedCount(), 10);
    // The menu shows the keys and the mark itself.
    EXPECT_EQ(Doc().state.mainWindow->moreFacetsAction->shortcut(), QKeySequence("]"));
    EXPECT_TRUE(Doc().state.mainWindow->facetAction(10)->isChecked());
}

// The rows of the key table in a document (the table headed "| key |
// command |"): each key its first cell names, with the row's second cell.
std::multimap<std::string, std::string> KeyTable(const std::string& fileName)
{
    std::ifstream file(fileName);
    EXPECT_TRUE(file) << fileName;
    std::multimap<std::string, std::string> keys;
    std::string line;
    while (std::getline(file, line) && line != "| key | command |") { }
    std::getline(file, line); // the rule under the heading
    while (std::getline(file, line) && line.starts_with("| ")) {
        const std::size_t end = line.find(" | ", 2);
        std::string cell = line.substr(2, end - 2);
        const std::string command = line.substr(end + 3);
        // The wheel is no key of a command.
        if (cell.find("wheel") != std::string::npos)
            continue;
        // "F2 / F3", "Ctrl+0, Ctrl+1", "[ and ]", "Ctrl+Shift+Z (or Ctrl+Y)"
        for (const char* joint : { " / ", ", ", " and ", " (or ", ")" })
            for (std::size_t at; (at = cell.find(joint)) != std::string::npos;)
                cell.replace(at, std::string(joint).size(), "\n");
        std::size_t start = 0;
        while (start <= cell.size()) {
            const std::size_t stop = std::min(cell.find('\n', start), cell.size());
            const std::string key = cell.substr(start, stop - start);
            if (!key.empty())
                keys.emplace(key, command);
            start = stop + 1;
        }
    }
    return keys;
}

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The README's and Help's key lists name exactly the keys of the window's
// commands, each in the row of its command: a key added, changed or dropped
// in one place fails here until the lists follow.
TEST(MainWindowKeyLists, NameEveryKeyOfTheCommandTableInItsCommandsRow)
{
    std::set<std::string> commandKeys;
    for (const MainCommand& command : MainCommands())
        for (const std::string key : { command.key, command.otherKey })
            if (!key.empty())
                commandKeys.insert(key);
    ASSERT_GT(commandKeys.size(), 25u);

    for (const char* document : { "/README.md", "/zentr.HLP" }) {
        const auto listed = KeyTable(std::string(ZENTRISCAL_SOURCE_DIR) + document);
        std::set<std::string> listedKeys;
        for (const auto& [key, command] : listed)
            listedKeys.insert(key);
        EXPECT_EQ(listedKeys, commandKeys) << document;
        for (const MainCommand& command : MainCommands()) {
            // The caption's first word, as the row may run on ("fewer / more
            // facets", "Open… (the name saved under last)").
            std::string word = Lowercase(command.caption);
            word = word.substr(0, word.find_first_of(" \xE2"));
            for (const std::string key : { command.key, command.otherKey }) {
                const auto row = listed.find(key);
                if (key.empty() || row == listed.end())
                    continue;
                EXPECT_NE(Lowercase(row->second).find(word), std::string::npos)
                    << document << ": " << key << " is listed for \"" << row->second << "\", not "
                    << command.caption;
            }
        }
    }
}

} // namespace
