// The File menu (Open..., Open Recent, Save, Save As...) through the file
// dialog's answers, the title that names the file, and the settings kept
// from one run to the next: written at quit, read at the next start, and a
// damaged settings file ignored.

#include "common/sweep_fixture.h"
#include "main_window_fixture.h"
#include "windows/document.h"

#include "file_jobs_wait.h"
#include "graphics/bmp_codec.h"
#include "graphics/picture.h"
#include "imageio/picture_io.h"
#include "platform/file_dialogs.h"
#include "platform/settings_store.h"
#include "windows/file_commands.h"
#include "windows/main_view.h"

#include <QAction>
#include <QMenuBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// These tests drive the window's own actions and key shortcuts, while a callback stands in for the
// file dialog: it records each question and hands back the answer the test set beforehand. Loading
// and saving go through file jobs, so a test waits for them before it looks at the picture, the
// title, the history or the disk. The settings tests leave this fixture aside and play two runs in
// one process: Quit closes the window, then StartAgain reopens the settings and builds a fresh
// document and window. Whatever a test reads after that has come through the settings file.
class FileMenu : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and
        // afterwards it holds the name of the folder made.
        std::string pattern
            = (std::filesystem::temp_directory_path() / "zentriscal-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        MainWindowFixture::SetUp();
        // The question is recorded before the answer goes back, so a cancelled dialog counts in
        // questions too.
        App().OnAskFileName = [this](const FileQuestion& question) {
            questions.push_back(question);
            return answer;
        };
    }
    void TearDown() override
    {
        // The callback holds this fixture's address, so it must not outlive the test.
        App().OnAskFileName = nullptr;
        MainWindowFixture::TearDown();
        std::filesystem::remove_all(folder);
    }

    // Gives back the full path, ready to use as a dialog answer. The pictures differ only in size,
    // so the tests tell which one is loaded by its width.
    std::string WritePicture(const std::string& name, int width, int height)
    {
        const std::string path = folder + "/" + name;
        WriteBmpFile(NoisePicture(width, height, 7), path);
        return path;
    }

    std::string folder;
    // Empty stands for a cancelled dialog. It stays set until the test changes it, so one answer
    // serves several questions.
    std::optional<std::string> answer;
    // In the order asked. Its size shows whether a command opened the dialog at all.
    std::vector<FileQuestion> questions;
};

TEST_F(FileMenu, OpenLoadsTheChosenPictureNamesItInTheTitleAndRemembersItsFolder)
{
    Start();
    const std::string photo = WritePicture("photo.bmp", 90, 70);
    answer = photo;
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_O, Qt::ControlModifier);
    // The key press may return before the picture is loaded, so messages are pumped until the
    // source is 90 pixels wide. The title and the history are checked only after that.
    ASSERT_TRUE(PumpUntil([] { return Doc().state.mainWindow->sourceImage->Width() == 90; }));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, FileQuestion::Kind::Open);
    EXPECT_EQ(questions[0].folder, Doc().state.startDir) << "no folder used yet";
    EXPECT_NE(std::find(questions[0].extensions.begin(), questions[0].extensions.end(), "png"),
        questions[0].extensions.end());
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "photo.bmp \u2014 Zentriscal");
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(Doc().fileHistory.recent, std::vector<std::string> { photo });

    // Cancelled: nothing changes; the dialog starts in the folder used last.
    answer.reset();
    Choose(Doc().state.mainWindow->openAction);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].folder, folder);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 90);
    EXPECT_TRUE(failures.empty());
}

TEST_F(FileMenu, OpenRecentListsTheLastTenNewestFirstAndOpensThem)
{
    Start();
    std::vector<std::string> names;
    // The widths run from 20 to 31, one for each picture, so the width later shows which file was
    // opened.
    for (int i = 0; i < 12; ++i) {
        names.push_back(WritePicture("p" + std::to_string(i) + ".bmp", 20 + i, 10));
        LoadSourcePicture(names.back());
        // Each load ends before the next begins, so the history's order is the order of opening.
        ASSERT_TRUE(FinishFileJobs());
    }
    // Opened again: to the top, not twice.
    LoadSourcePicture(names[5]);
    ASSERT_TRUE(FinishFileJobs());
    // Twelve loads leave p11 down to p2. Opening p5 again moves it up, giving p5, p11, p10, p9,
    // p8, p7, p6, p4, p3, p2: still ten, with p2 last because p5 was moved and not added.
    ASSERT_EQ(Doc().fileHistory.recent.size(), 10u);
    EXPECT_EQ(Doc().fileHistory.recent[0], names[5]);
    EXPECT_EQ(Doc().fileHistory.recent[1], names[11]);
    EXPECT_EQ(Doc().fileHistory.recent[9], names[2]);
    // The menu entries follow the history's order, entry for entry.
    EXPECT_EQ(Doc().state.mainWindow->recentActions[1]->text().toStdString(), names[11]);
    EXPECT_TRUE(Doc().state.mainWindow->recentActions[9]->isVisible());

    // Entry 2 is p10 at this point, 20 + 10 pixels wide. Opening it from the menu moves it to the
    // top as any other load does.
    Choose(Doc().state.mainWindow->recentActions[2]);
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 20 + 10);
    EXPECT_EQ(Doc().fileHistory.recent[0], names[10]);
    EXPECT_TRUE(failures.empty());
}

TEST_F(FileMenu, SaveAsAsksOnceThenSaveWritesThereAgain)
{
    Start();
    LoadSourcePicture(WritePicture("source.bmp", 60, 40));
    ASSERT_TRUE(FinishFileJobs());
    const std::string saved = folder + "/kaleidoscope.png";
    answer = saved;
    // Save with no name yet asks as Save As does.
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(saved); }));
    // The file can exist before its job has ended, and the title is checked after the job.
    ASSERT_TRUE(FinishFileJobs());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, FileQuestion::Kind::Save);
    EXPECT_EQ(std::find(questions[0].extensions.begin(), questions[0].extensions.end(), "gif"),
        questions[0].extensions.end())
        << "only formats Zentriscal writes";
    EXPECT_EQ(
        Doc().state.mainWindow->windowTitle().toStdString(), "kaleidoscope.png \u2014 Zentriscal");

    // With the first file gone, its return proves that the second Save wrote it. If it were left
    // in place, the wait below would end at once and prove nothing.
    std::filesystem::remove(saved);
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(saved); }));
    EXPECT_EQ(questions.size(), 1u) << "Save asks no more";

    // Save As asks again, starting at the last name.
    answer = folder + "/other.bmp";
    QTest::keyClick(Doc().state.mainWindow, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder + "/other.bmp"); }));
    ASSERT_EQ(questions.size(), 2u);
    // The last saved path is split for the dialog: its folder in one field, the bare file name in
    // the other.
    EXPECT_EQ(questions[1].folder, folder);
    EXPECT_EQ(questions[1].name, "kaleidoscope.png");
    EXPECT_TRUE(failures.empty());
}

// WebP is saved lossy unless Lossless WebP is checked: then the file reads
// back as the kaleidoscope, pixel for pixel.
TEST_F(FileMenu, LosslessWebpIsTheUsersChoice)
{
    Start();
    LoadSourcePicture(WritePicture("source.bmp", 60, 40));
    ASSERT_TRUE(FinishFileJobs());
    // The colours of a picture, row by row.
    const auto colours = [](const Image& bitmap) {
        std::vector<std::uint32_t> all;
        // The mask drops each pixel's top byte, so two pictures that differ only there count as
        // equal.
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                all.push_back(bitmap.ScanLine(y)[x] & 0xFFFFFFu);
        return all;
    };
    // A copy, taken before any save, so every file read back is compared with the same picture.
    const Image kaleidoscope = *Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    // Goes through Save As, which asks each time, so each call writes a file of its own. The job
    // must end before the file is read back.
    const auto saveAndReadBack = [&](const std::string& name) {
        answer = folder + "/" + name;
        Choose(Doc().state.mainWindow->saveAsAction);
        EXPECT_TRUE(FinishFileJobs());
        HeldPicture back;
        back.LoadFromFile(*answer);
        return *back.Bitmap();
    };

    EXPECT_FALSE(Doc().state.mainWindow->losslessWebpAction->isChecked());
    const Image lossy = saveAndReadBack("lossy.webp");
    EXPECT_NE(colours(lossy), colours(kaleidoscope)) << "noise does not survive lossy WebP";

    Choose(Doc().state.mainWindow->losslessWebpAction);
    EXPECT_TRUE(Doc().state.mainWindow->losslessWebpAction->isChecked());
    EXPECT_EQ(colours(saveAndReadBack("lossless.webp")), colours(kaleidoscope));

    // The action is a toggle: a second choice returns to lossy, and the setting and the written
    // file must both follow.
    Choose(Doc().state.mainWindow->losslessWebpAction);
    EXPECT_FALSE(Doc().fileHistory.encoding.webpLossless);
    EXPECT_NE(colours(saveAndReadBack("lossy-again.webp")), colours(kaleidoscope));
    EXPECT_TRUE(failures.empty());
}

TEST_F(FileMenu, AFailedOpenChangesNothingAndIsReported)
{
    Start();
    // Nothing wrote this file, so the dialog succeeds and the load is what fails. The name must
    // then be in neither the title nor the recent files.
    answer = folder + "/missing.png";
    Choose(Doc().state.mainWindow->openAction);
    ASSERT_TRUE(FinishFileJobs());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("missing.png"), std::string::npos) << failures[0];
    EXPECT_EQ(Doc().state.mainWindow->windowTitle().toStdString(), "Zentriscal");
    EXPECT_TRUE(Doc().fileHistory.recent.empty());
}

TEST(FileFilters, EveryFormatInBothLetterCasesThenEachOnItsOwn)
{
    // The first entry joins all the formats, so the dialog can show every picture at once. Both
    // letter cases are listed so that PHOTO.BMP is found where patterns are matched by case.
    EXPECT_EQ(FileFilters({ "bmp", "png" }),
        "Pictures (*.bmp *.BMP *.png *.PNG);;BMP (*.bmp *.BMP);;PNG (*.png *.PNG);;"
        "All files (*)");
}

using RememberedSettings = MainWindowFixture;

// Quits through the window's close box: the program's message loop is told
// to end (here it is not running, and the test goes on).
void Quit()
{
    // Compared with the count before, so earlier terminations do not matter.
    const int before = App().Terminations();
    // True means the window agrees to close. With unsaved work it asks first, so a test that
    // renders must answer the question beforehand.
    EXPECT_TRUE(Doc().state.mainWindow->onClose());
    EXPECT_EQ(App().Terminations(), before + 1);
    // onClose is called directly and not through a close event, so the window has to be hidden by
    // hand.
    Doc().state.mainWindow->hide();
}

// Starts the program again, as a new process reads its settings. The old
// window ends as its process would: its wedge timer, which would otherwise
// go on drawing the outline through the document into every later test's
// picture, stops, and it leaves the screen.
void StartAgain()
{
    // There may be no window yet when a test calls this before Start.
    if (Doc().state.mainWindow) {
        Doc().state.mainWindow->wedgeTimer->stop();
        Doc().state.mainWindow->hide();
    }
    // The settings are reopened before the document and the window are made, so neither can start
    // from what the last run held in memory.
    ReopenSettings();
    NewDocument();
    App().ForgetTerminations();
    Doc().state.mainWindow = new MainWindow;
}

TEST_F(RememberedSettings, FacetCountLiveAndZoomModeAreBackAfterAQuit)
{
    Start();
    // All three choices differ from the defaults, which are 14 facets, Live off and new pictures
    // fitted. Defaults coming back would fail the test.
    Choose(Doc().state.mainWindow->facetAction(8));
    Choose(Doc().state.mainWindow->liveAction);
    Choose(Doc().state.mainWindow->actualSizeAction);
    ASSERT_EQ(Doc().state.facetCount, 8);
    ASSERT_TRUE(Doc().view.live);
    Quit();

    StartAgain();
    // Checked before Start, since the settings must be in the document by the time the window is
    // built. The view and the menu marks are checked after it.
    EXPECT_EQ(Doc().state.facetCount, 8);
    EXPECT_TRUE(Doc().view.live);
    EXPECT_FALSE(Doc().view.fitNewPictures);
    Start();
    EXPECT_TRUE(Doc().state.mainWindow->previewImage->Visible()) << "the view shows Live";
    EXPECT_TRUE(Doc().state.mainWindow->liveAction->isChecked());
    EXPECT_TRUE(Doc().state.mainWindow->facetAction(8)->isChecked());
    EXPECT_FALSE(Doc().state.mainWindow->facetAction(14)->isChecked());
    EXPECT_TRUE(failures.empty());
}

TEST_F(RememberedSettings, SmoothEdgesTheChosenRenderAndTheTileCellAreBackAfterAQuit)
{
    // The renders leave the kaleidoscope unsaved: Quit anyway.
    App().OnQuestion = [](const std::string&) { return true; };
    Start();
    Choose(Doc().state.mainWindow->smoothEdgesAction);
    Choose(Doc().state.mainWindow->facetAction(8));
    Choose(Doc().state.mainWindow->seamlessTileAction);
    Doc().view.tileCell = 37;
    ASSERT_TRUE(Doc().view.smooth);
    ASSERT_EQ(Doc().view.chosenRender, RenderKind::Tile);
    Quit();

    StartAgain();
    EXPECT_TRUE(Doc().view.smooth);
    EXPECT_EQ(Doc().view.chosenRender, RenderKind::Tile);
    EXPECT_EQ(Doc().view.tileCell, 37);
    Start();
    EXPECT_TRUE(Doc().state.mainWindow->smoothEdgesAction->isChecked());

    // And back to the defaults: Kaleidoscope chosen last, Smooth Edges off.
    Choose(Doc().state.mainWindow->smoothEdgesAction);
    Choose(Doc().state.mainWindow->kaleidoscopeAction);
    Doc().view.tileCell = 0;
    Quit();
    StartAgain();
    // The second quit has to write the defaults over the stored values. If it skipped them, the
    // tile render and the cell of 37 would come back from the first quit.
    EXPECT_FALSE(Doc().view.smooth);
    EXPECT_EQ(Doc().view.chosenRender, RenderKind::Kaleidoscope);
    EXPECT_EQ(Doc().view.tileCell, 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RememberedSettings, TheNormalBoundsAndTheMaximizedStateAreBack)
{
    Start();
    // The normal bounds are set on a window that is not maximized, and the messages are pumped so
    // that the new size has taken effect before the quit.
    Doc().state.mainWindow->showNormal();
    PumpMessages();
    Doc().state.mainWindow->SetNormalBounds(QRect(150, 90, 700, 500));
    PumpMessages();
    Quit();

    StartAgain();
    EXPECT_EQ(Doc().state.mainWindow->NormalBounds().width(), 700);
    EXPECT_EQ(Doc().state.mainWindow->NormalBounds().height(), 500);
    EXPECT_EQ(Doc().state.mainWindow->NormalBounds().x(), 150);
    EXPECT_FALSE(Doc().state.mainWindow->Maximized());
}

TEST_F(RememberedSettings, ADamagedSettingsFileGivesTheDefaultsAndNoMessage)
{
    const char* file = std::getenv("ZENTRISCAL_SETTINGS");
    ASSERT_NE(file, nullptr);
    // A fixed seed, so every run damages the file with the same bytes.
    std::mt19937 random(17);
    for (const bool withKeys : { false, true }) {
        SCOPED_TRACE(withKeys ? "random bytes after real keys" : "random bytes");
        {
            // The inner block closes the stream, so all the bytes are in the file before
            // StartAgain reads it.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            if (withKeys)
                out << "[view]\nfacets=8\nlive=true\n";
            for (int i = 0; i < 4096; ++i)
                out.put(static_cast<char>(random()));
        }
        // No Quit comes first: it would write the settings and replace the damaged file.
        StartAgain();
        Start();
        // With real keys ahead of the noise, the reader may keep facets=8 or reject the whole
        // file, and both are accepted. With noise alone only the default 14 will do.
        EXPECT_TRUE(Doc().state.facetCount == 14 || (withKeys && Doc().state.facetCount == 8));
        EXPECT_TRUE(Doc().state.mainWindow->isVisible());
        EXPECT_TRUE(failures.empty());
        Doc().state.mainWindow->hide();
    }
    // Values of the wrong kind keep their defaults.
    {
        // This file is well formed, so each value is judged alone. Even facets=7, a plain number,
        // is refused and gives 14, and the width of -5 gives 435.
        std::ofstream out(file, std::ios::trunc);
        out << "[view]\nfacets=7\nlive=maybe\nzoom=huge\n[window]\nwidth=-5\n";
    }
    StartAgain();
    EXPECT_EQ(Doc().state.facetCount, 14);
    EXPECT_FALSE(Doc().view.live);
    EXPECT_TRUE(Doc().view.fitNewPictures);
    EXPECT_EQ(Doc().state.mainWindow->NormalBounds().width(), 435);
}

} // namespace
