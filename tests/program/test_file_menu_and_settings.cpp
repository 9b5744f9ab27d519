// The File menu (Open..., Open Recent, Save, Save As...) through the file
// dialog's answers, the title that names the file, and the settings kept
// from one run to the next: written at quit, read at the next start, and a
// damaged settings file ignored.

#include "common/sweep_fixture.h"
#include "main_window_fixture.h"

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

class FileMenu : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zentriscal-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        MainWindowFixture::SetUp();
        OnAskFileName = [this](const FileQuestion& question) {
            questions.push_back(question);
            return answer;
        };
    }
    void TearDown() override
    {
        SetDefaultEncodeOptions({});
        OnAskFileName = nullptr;
        MainWindowFixture::TearDown();
        std::filesystem::remove_all(folder);
    }

    std::string WritePicture(const std::string& name, int width, int height)
    {
        const std::string path = folder + "/" + name;
        WriteBmpFile(NoisePicture(width, height, 7), path);
        return path;
    }

    std::string folder;
    std::optional<std::string> answer;
    std::vector<FileQuestion> questions;
};

TEST_F(FileMenu, OpenLoadsTheChosenPictureNamesItInTheTitleAndRemembersItsFolder)
{
    Start();
    const std::string photo = WritePicture("photo.bmp", 90, 70);
    answer = photo;
    QTest::keyClick(shared.mainWindow, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([] { return shared.mainWindow->sourceImage->Width() == 90; }));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, FileQuestion::Kind::Open);
    EXPECT_EQ(questions[0].folder, shared.startDir) << "no folder used yet";
    EXPECT_NE(std::find(questions[0].extensions.begin(), questions[0].extensions.end(), "png"),
        questions[0].extensions.end());
    EXPECT_EQ(shared.mainWindow->windowTitle().toStdString(), "photo.bmp \u2014 Zentriscal");
    EXPECT_TRUE(SourceView());
    EXPECT_EQ(fileHistory.recent, std::vector<std::string> { photo });

    // Cancelled: nothing changes; the dialog starts in the folder used last.
    answer.reset();
    Choose(shared.mainWindow->openAction);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].folder, folder);
    EXPECT_EQ(shared.mainWindow->sourceImage->Width(), 90);
    EXPECT_TRUE(failures.empty());
}

TEST_F(FileMenu, OpenRecentListsTheLastTenNewestFirstAndOpensThem)
{
    Start();
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back(WritePicture("p" + std::to_string(i) + ".bmp", 20 + i, 10));
        LoadSourcePicture(names.back());
        ASSERT_TRUE(FinishFileJobs());
    }
    // Opened again: to the top, not twice.
    LoadSourcePicture(names[5]);
    ASSERT_TRUE(FinishFileJobs());
    ASSERT_EQ(fileHistory.recent.size(), 10u);
    EXPECT_EQ(fileHistory.recent[0], names[5]);
    EXPECT_EQ(fileHistory.recent[1], names[11]);
    EXPECT_EQ(fileHistory.recent[9], names[2]);
    EXPECT_EQ(shared.mainWindow->recentActions[1]->text().toStdString(), names[11]);
    EXPECT_TRUE(shared.mainWindow->recentActions[9]->isVisible());

    Choose(shared.mainWindow->recentActions[2]);
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_EQ(shared.mainWindow->sourceImage->Width(), 20 + 10);
    EXPECT_EQ(fileHistory.recent[0], names[10]);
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
    QTest::keyClick(shared.mainWindow, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(saved); }));
    ASSERT_TRUE(FinishFileJobs());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, FileQuestion::Kind::Save);
    EXPECT_EQ(std::find(questions[0].extensions.begin(), questions[0].extensions.end(), "gif"),
        questions[0].extensions.end())
        << "only formats Zentriscal writes";
    EXPECT_EQ(shared.mainWindow->windowTitle().toStdString(), "kaleidoscope.png \u2014 Zentriscal");

    std::filesystem::remove(saved);
    QTest::keyClick(shared.mainWindow, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(saved); }));
    EXPECT_EQ(questions.size(), 1u) << "Save asks no more";

    // Save As asks again, starting at the last name.
    answer = folder + "/other.bmp";
    QTest::keyClick(shared.mainWindow, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder + "/other.bmp"); }));
    ASSERT_EQ(questions.size(), 2u);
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
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                all.push_back(bitmap.ScanLine(y)[x] & 0xFFFFFFu);
        return all;
    };
    const Image kaleidoscope = *shared.mainWindow->kaleidoscopeImage->Picture().Bitmap();
    const auto saveAndReadBack = [&](const std::string& name) {
        answer = folder + "/" + name;
        Choose(shared.mainWindow->saveAsAction);
        EXPECT_TRUE(FinishFileJobs());
        HeldPicture back;
        back.LoadFromFile(*answer);
        return *back.Bitmap();
    };

    EXPECT_FALSE(shared.mainWindow->losslessWebpAction->isChecked());
    const Image lossy = saveAndReadBack("lossy.webp");
    EXPECT_NE(colours(lossy), colours(kaleidoscope)) << "noise does not survive lossy WebP";

    Choose(shared.mainWindow->losslessWebpAction);
    EXPECT_TRUE(shared.mainWindow->losslessWebpAction->isChecked());
    EXPECT_EQ(colours(saveAndReadBack("lossless.webp")), colours(kaleidoscope));

    Choose(shared.mainWindow->losslessWebpAction);
    EXPECT_FALSE(DefaultEncodeOptions().webpLossless);
    EXPECT_TRUE(failures.empty());
}

TEST_F(FileMenu, AFailedOpenChangesNothingAndIsReported)
{
    Start();
    answer = folder + "/missing.png";
    Choose(shared.mainWindow->openAction);
    ASSERT_TRUE(FinishFileJobs());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("missing.png"), std::string::npos) << failures[0];
    EXPECT_EQ(shared.mainWindow->windowTitle().toStdString(), "Zentriscal");
    EXPECT_TRUE(fileHistory.recent.empty());
}

TEST(FileFilters, EveryFormatInBothLetterCasesThenEachOnItsOwn)
{
    EXPECT_EQ(FileFilters({ "bmp", "png" }),
        "Pictures (*.bmp *.BMP *.png *.PNG);;BMP (*.bmp *.BMP);;PNG (*.png *.PNG);;"
        "All files (*)");
}

using RememberedSettings = MainWindowFixture;

// Quits through the window's close box: the program's message loop is told
// to end (here it is not running, and the test goes on).
void Quit()
{
    const int before = App().Terminations();
    EXPECT_TRUE(shared.mainWindow->onClose());
    EXPECT_EQ(App().Terminations(), before + 1);
    shared.mainWindow->hide();
}

// Starts the program again, as a new process reads its settings. The old
// window ends as its process would: its wedge timer, which would otherwise
// go on drawing the outline through the shared state into every later
// test's picture, stops, and it leaves the screen.
void StartAgain()
{
    if (shared.mainWindow) {
        shared.mainWindow->wedgeTimer->stop();
        shared.mainWindow->hide();
    }
    ReopenSettings();
    ResetSharedState();
    App().ForgetTerminations();
    shared.mainWindow = new MainWindow;
}

TEST_F(RememberedSettings, FacetCountLiveAndZoomModeAreBackAfterAQuit)
{
    Start();
    Choose(shared.mainWindow->facetAction(8));
    Choose(shared.mainWindow->liveAction);
    Choose(shared.mainWindow->actualSizeAction);
    ASSERT_EQ(shared.facetCount, 8);
    ASSERT_TRUE(view.live);
    Quit();

    StartAgain();
    EXPECT_EQ(shared.facetCount, 8);
    EXPECT_TRUE(view.live);
    EXPECT_FALSE(view.fitNewPictures);
    Start();
    EXPECT_TRUE(shared.mainWindow->previewImage->Visible()) << "the view shows Live";
    EXPECT_TRUE(shared.mainWindow->liveAction->isChecked());
    EXPECT_TRUE(shared.mainWindow->facetAction(8)->isChecked());
    EXPECT_FALSE(shared.mainWindow->facetAction(14)->isChecked());
    EXPECT_TRUE(failures.empty());
}

TEST_F(RememberedSettings, SmoothEdgesTheChosenRenderAndTheTileCellAreBackAfterAQuit)
{
    // The renders leave the kaleidoscope unsaved: Quit anyway.
    App().OnQuestion = [](const std::string&) { return true; };
    Start();
    Choose(shared.mainWindow->smoothEdgesAction);
    Choose(shared.mainWindow->facetAction(8));
    Choose(shared.mainWindow->seamlessTileAction);
    view.tileCell = 37;
    ASSERT_TRUE(view.smooth);
    ASSERT_EQ(view.chosenRender, RenderKind::Tile);
    Quit();

    StartAgain();
    EXPECT_TRUE(view.smooth);
    EXPECT_EQ(view.chosenRender, RenderKind::Tile);
    EXPECT_EQ(view.tileCell, 37);
    Start();
    EXPECT_TRUE(shared.mainWindow->smoothEdgesAction->isChecked());

    // And back to the defaults: Kaleidoscope chosen last, Smooth Edges off.
    Choose(shared.mainWindow->smoothEdgesAction);
    Choose(shared.mainWindow->kaleidoscopeAction);
    view.tileCell = 0;
    Quit();
    StartAgain();
    EXPECT_FALSE(view.smooth);
    EXPECT_EQ(view.chosenRender, RenderKind::Kaleidoscope);
    EXPECT_EQ(view.tileCell, 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(RememberedSettings, TheNormalBoundsAndTheMaximizedStateAreBack)
{
    Start();
    shared.mainWindow->showNormal();
    PumpMessages();
    shared.mainWindow->SetNormalBounds(QRect(150, 90, 700, 500));
    PumpMessages();
    Quit();

    StartAgain();
    EXPECT_EQ(shared.mainWindow->NormalBounds().width(), 700);
    EXPECT_EQ(shared.mainWindow->NormalBounds().height(), 500);
    EXPECT_EQ(shared.mainWindow->NormalBounds().x(), 150);
    EXPECT_FALSE(shared.mainWindow->Maximized());
}

TEST_F(RememberedSettings, ADamagedSettingsFileGivesTheDefaultsAndNoMessage)
{
    const char* file = std::getenv("ZENTRISCAL_SETTINGS");
    ASSERT_NE(file, nullptr);
    std::mt19937 random(17);
    for (const bool withKeys : { false, true }) {
        SCOPED_TRACE(withKeys ? "random bytes after real keys" : "random bytes");
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            if (withKeys)
                out << "[view]\nfacets=8\nlive=true\n";
            for (int i = 0; i < 4096; ++i)
                out.put(static_cast<char>(random()));
        }
        StartAgain();
        Start();
        EXPECT_TRUE(shared.facetCount == 14 || (withKeys && shared.facetCount == 8));
        EXPECT_TRUE(shared.mainWindow->isVisible());
        EXPECT_TRUE(failures.empty());
        shared.mainWindow->hide();
    }
    // Values of the wrong kind keep their defaults.
    {
        std::ofstream out(file, std::ios::trunc);
        out << "[view]\nfacets=7\nlive=maybe\nzoom=huge\n[window]\nwidth=-5\n";
    }
    StartAgain();
    EXPECT_EQ(shared.facetCount, 14);
    EXPECT_FALSE(view.live);
    EXPECT_TRUE(view.fitNewPictures);
    EXPECT_EQ(shared.mainWindow->NormalBounds().width(), 435);
}

} // namespace
