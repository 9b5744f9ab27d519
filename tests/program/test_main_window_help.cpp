// The Help command: the help file lies in the directory that was current when
// the main window was created, and the viewer shows it from its top.

#include "main_window_fixture.h"
#include "windows/document.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Returns an empty string when getcwd fails. The text is copied into the result before the local
// buffer goes away.
std::string WorkingDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Looks through all top-level widgets and skips hidden browsers, so a closed viewer is not taken
// for an open one. Returns null if none is showing; the caller does not own the result.
QTextBrowser* HelpViewer()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* browser = qobject_cast<QTextBrowser*>(window); browser && browser->isVisible())
            return browser;
    return nullptr;
}

// Creates the main window with a chosen working directory, and goes back to
// the test program's own directory afterwards.
class HelpCommand : public MainWindowFixture
{
protected:
    // Leaves out the base SetUp on purpose: StartIn runs it once the working directory is set. A
    // test must call StartIn before it uses Doc().
    void SetUp() override
    {
        home_ = WorkingDirectory();
        std::string pattern
            = (std::filesystem::temp_directory_path() / "zentriscal-help-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in place, so pattern needs to be a
        // modifiable string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // Leaves the test folder before deleting it. The error_code overload below keeps a failed
        // deletion from throwing.
        ASSERT_EQ(chdir(home_.c_str()), 0);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Starts the program with directory as its working directory.
    void StartIn(const std::string& directory)
    {
        // Must come before the base SetUp, which creates the window: startDir is taken from the
        // working directory at that moment.
        ASSERT_EQ(chdir(directory.c_str()), 0);
        MainWindowFixture::SetUp();
        Start();
    }

    static void WriteHelp(const std::string& directory, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // this returns.
        std::ofstream(directory + "/zentr.HLP") << text;
    }

    std::string folder;

private:
    std::string home_;
};

// 300 paragraphs give the viewer something to scroll, and the two headings let a test recognise
// the first and last parts of the text.
std::string LongHelpText()
{
    std::string text = "# Top of the help\n\nFirst paragraph.\n\n";
    for (int i = 0; i < 300; ++i)
        text += "Line " + std::to_string(i) + " of the help.\n\n";
    return text + "# Bottom of the help\n";
}

TEST_F(HelpCommand, OpensTheStartDirectorysHelpFileFromItsTopEveryTime)
{
    WriteHelp(folder, LongHelpText());
    StartIn(folder);
    std::string other
        = (std::filesystem::temp_directory_path() / "zentriscal-elsewhere-XXXXXX").string();
    ASSERT_NE(mkdtemp(other.data()), nullptr);
    WriteHelp(other, "# The wrong help file\n");

    // The first round runs in the start directory with a fresh viewer. The next two begin scrolled
    // to the bottom, with a directory current that holds the wrong file.
    for (int time = 0; time < 3; ++time) {
        SCOPED_TRACE(time);
        Choose(Doc().state.mainWindow->helpAction);

        EXPECT_EQ(Doc().help.FileName(), folder + "/zentr.HLP");
        ASSERT_TRUE(Doc().help.Visible());
        const std::string shown = Doc().help.Text();
        // The text must begin with the heading without its "# ", so the Markdown has been
        // rendered.
        EXPECT_EQ(shown.rfind("Top of the help", 0), 0u) << shown.substr(0, 80);
        EXPECT_NE(shown.find("Bottom of the help"), std::string::npos);
        QTextBrowser* viewer = HelpViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->verticalScrollBar()->value(), 0);
        // The reader scrolls down; the working directory moves elsewhere, as
        // folder browsing in the Load/Save window moves it.
        viewer->verticalScrollBar()->setValue(viewer->verticalScrollBar()->maximum());
        ASSERT_EQ(chdir(other.c_str()), 0);
    }
    EXPECT_TRUE(failures.empty());
    std::error_code error;
    std::filesystem::remove_all(other, error);
}

TEST_F(HelpCommand, AMissingHelpFileIsReportedByTheViewer)
{
    // No help file is written first, so the folder is empty when Help looks there.
    StartIn(folder);

    Choose(Doc().state.mainWindow->helpAction);

    EXPECT_EQ(Doc().help.FileName(), folder + "/zentr.HLP");
    ASSERT_TRUE(Doc().help.Visible());
    const std::string shown = Doc().help.Text();
    EXPECT_NE(shown.find("Cannot open the help file"), std::string::npos) << shown;
    EXPECT_NE(shown.find(folder + "/zentr.HLP"), std::string::npos) << shown;
    EXPECT_TRUE(failures.empty());
}

// startDir keeps the working folder whatever its length, so Help finds its
// file beside the program however deep that folder lies.
class HelpFromALongDirectory : public HelpCommand, public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P(HelpFromALongDirectory, FindsTheHelpFileInAFolderOfAnyLength)
{
    const std::size_t length = GetParam();
    std::string deep = folder;
    while (deep.size() < length) {
        // Adds one folder level per round, since mkdir creates no parents, and caps names at 200
        // to stay below usual file name limits. From a 27-character folder to 260: room is 232, so
        // "/" and 200 letters give 228; then room is 31, and 32 more characters give 260.
        const std::size_t room = length - deep.size() - 1; // after the "/"
        deep += "/" + std::string(std::min<std::size_t>(room, 200), 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
    }
    ASSERT_EQ(deep.size(), length);
    std::filesystem::copy_file(
        std::string(ZENTRISCAL_SOURCE_DIR) + "/zentr.HLP", deep + "/zentr.HLP");
    StartIn(deep);
    ASSERT_EQ(WorkingDirectory(), deep);

    Choose(Doc().state.mainWindow->helpAction);

    EXPECT_EQ(Doc().state.startDir, deep);
    EXPECT_EQ(Doc().help.FileName(), deep + "/zentr.HLP");
    ASSERT_TRUE(Doc().help.Visible());
    const std::string shown = Doc().help.Text();
    EXPECT_EQ(shown.find("Cannot open"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Kaleidoscope"), std::string::npos);
    EXPECT_TRUE(failures.empty());
}

// The lengths count the folder's path alone; "/zentr.HLP" adds 10, so 260 makes a file name of
// 270.
INSTANTIATE_TEST_SUITE_P(
    Lengths, HelpFromALongDirectory, ::testing::Values(258u, 259u, 260u, 400u, 1000u));

TEST_F(HelpCommand, TheShippedHelpFileTeachesEveryCommand)
{
    StartIn(ZENTRISCAL_SOURCE_DIR);

    Choose(Doc().state.mainWindow->helpAction);

    const std::string shown = Doc().help.Text();
    // Checked first and fatally, since an error text in place of the help would fail nearly every
    // topic below.
    ASSERT_EQ(shown.find("Cannot open"), std::string::npos) << shown;
    for (const char* topic : { "Load/Save", "Return to Main", "Load", "Save", "Kaleidoscope",
             "Seamless Fill", "Shift+F5", "Seamless Tile", "Ctrl+F5", "Smooth Edges",
             "Ctrl+Shift+A", "Tile cell", "facets?", "6", "20", "Stop", "ShowSource", "ShowKaleid",
             "Xfer2Source", "Help", "right button", "3.6", "apex", "Undo", "Ctrl+Z", "Redo" })
        EXPECT_NE(shown.find(topic), std::string::npos) << topic;
}

} // namespace
