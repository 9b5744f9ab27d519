// File > Export Animation… through the dialog's answers: the defaults write
// 4 s of MP4 at 30 frames a second at the source's size; GIF and WebP read
// back with their frame counts; Esc stops an export and leaves no file; a
// destination that cannot be written is named in the message; the file is
// refused to other file commands while it is written; and the frames are
// the batch tool's for the same wedge. ffprobe (and webpmux) read the files.

#include "batch_tool_fixture.h"
#include "common/picture_comparison.h"
#include "common/sweep_fixture.h"
#include "main_window_fixture.h"
#include "windows/document.h"

#include "file_jobs_wait.h"
#include "graphics/picture.h"
#include "platform/field_dialog.h"
#include "platform/progress_window.h"
#include "windows/export_animation_command.h"
#include "windows/file_commands.h"
#include "windows/main_view.h"
#include "windows/picture_file_jobs.h"

#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace zentriscal;
using namespace zentriscal::test;
namespace fs = std::filesystem;

namespace {

// Drives the export command through a real main window while a hook stands in for the person at
// the dialog. Each question that App().OnAskFields receives is recorded in questions, then its
// fields go through the test's edit function and back as the answers. A test therefore sets edit
// before it chooses the menu action. The export goes on as a job after Choose returns, so files,
// failures and the notice are checked only after FinishFileJobs. The sizing and progress text
// functions are also called directly, without a window.
class ExportAnimationTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern must be a writable string; folder
        // takes the finished name afterwards.
        std::string pattern
            = (std::filesystem::temp_directory_path() / "zentriscal-export-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        MainWindowFixture::SetUp();
        // The dialog's file name comes from the saved name in this history, so a name left over
        // from another test would change the suggestion.
        Doc().fileHistory = {};
        App().OnAskFields = [this](const FieldQuestion& question) {
            questions.push_back(question);
            // The answers are a copy, so questions keeps the fields as the dialog proposed them,
            // whatever edit changes.
            std::vector<DialogField> answers = question.fields;
            // With no edit set, the proposed fields go back untouched, which is how a test accepts
            // the defaults.
            if (edit)
                edit(answers);
            return std::optional<std::vector<DialogField>>(answers);
        };
        // This comes last because File needs the folder. Skipping here leaves out the test body,
        // but TearDown still runs and cleans up.
        if (RunShell("command -v ffprobe >" + Quoted(File("which.txt")) + " 2>&1") != 0)
            GTEST_SKIP() << "ffprobe is not installed: no videos to check with";
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed.
        App().OnAskFields = nullptr;
        Doc().fileHistory = {};
        MainWindowFixture::TearDown();
        fs::remove_all(folder);
    }

    std::string File(const std::string& name) const { return folder + "/" + name; }

    // Sets the field of this label as the user would.
    static DialogField& Field(std::vector<DialogField>& fields, const std::string& label)
    {
        // The result refers into the caller's list, so assigning to it changes the answer itself.
        // Labels must match exactly.
        for (DialogField& field : fields)
            if (field.label == label)
                return field;
        // An unknown label fails the test without stopping it, and the first field is returned so
        // that the reference stays valid. The list must not be empty.
        ADD_FAILURE() << "no field " << label;
        return fields.front();
    }

    // Answers the dialog with length frames at rate, into file.
    void AnswerFrames(int frames, int rate, const std::string& file)
    {
        // The values are captured by copy because the function runs later, when the dialog is
        // asked, after AnswerFrames has returned.
        edit = [=](std::vector<DialogField>& fields) {
            Field(fields, "Length").number = frames;
            // Choice 1 makes Length a number of frames. Left at choice 0, a length of 12 at 10
            // frames a second would mean 12 seconds, or 120 frames.
            Field(fields, "Counted in").chosen = 1;
            Field(fields, "Frames a second").number = rate;
            Field(fields, "File").fileName = file;
        };
    }

    // A shell command's output; a failure names the command.
    std::string Run(const std::string& command)
    {
        // Each call overwrites the same log, which takes both standard output and standard error.
        const std::string log = File("command.log");
        const int code = RunShell(command + " >" + Quoted(log) + " 2>&1");
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        // The failure does not end the test; the caller still gets the text and can go on
        // comparing it.
        if (code != 0)
            ADD_FAILURE() << command << "\n" << text.str();
        return text.str();
    }

    // ffprobe's count of the decoded frames and the size of the first video
    // stream: "120,98,62".
    std::string FramesAndSize(const std::string& file)
    {
        // ffprobe prints the fields in its own order, not the one asked for: width, height, then
        // frames, as in "98,62,120".
        std::string probe = Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames,width,height -of csv=p=0 "
            + Quoted(file));
        // The trailing newline goes, so that callers can compare the result with a plain literal.
        while (!probe.empty() && probe.back() == '\n')
            probe.pop_back();
        return probe;
    }

    // Pumps until the export has written at least one frame.
    static bool ExportUnderWay()
    {
        // The text begins with "Frame 0 " until a frame is counted. A missing progress window
        // counts as not under way, so an export that has already ended does not satisfy this.
        return PumpUntil([] {
            const ProgressWindow* progress = AnimationExportProgress();
            return progress && progress->Text().rfind("Frame 0 ", 0) != 0;
        });
    }

    std::string folder;
    // Stays in force for later dialogs until a test replaces it.
    std::function<void(std::vector<DialogField>&)> edit;
    // Grows by one with each dialog asked, so its size also shows when a command was refused
    // before asking.
    std::vector<FieldQuestion> questions;
};

TEST_F(ExportAnimationTest, TheDefaultsWriteFourSecondsOfMp4AtThirtyFramesAtTheSourcesSize)
{
    Start();
    SetSource(SmoothPicture(97, 61));
    Doc().state.centerX = 40;
    Doc().state.centerY = 25;
    // Only the extension of the saved name changes for the suggestion: spin.png becomes spin.mp4
    // in the same folder.
    Doc().fileHistory.savedName = File("spin.png");
    Choose(Doc().state.mainWindow->exportAnimationAction);

    ASSERT_EQ(questions.size(), 1u);
    std::vector<DialogField> fields = questions[0].fields;
    // 4 seconds at 30 frames a second give the 120 frames counted at the end.
    EXPECT_EQ(Field(fields, "Length").number, 4);
    EXPECT_EQ(Field(fields, "Counted in").chosen, 0); // seconds
    EXPECT_EQ(Field(fields, "Frames a second").number, 30);
    EXPECT_EQ(Field(fields, "Turns").number, 1);
    // The end point starts out equal to the current centre, 40,25, so by default the apex stays
    // where it is.
    EXPECT_EQ(Field(fields, "Apex ends at X").number, 40);
    EXPECT_EQ(Field(fields, "Apex ends at Y").number, 25);
    EXPECT_EQ(Field(fields, "Size").chosen, 0);
    EXPECT_EQ(Field(fields, "Size").choices[0], "The picture's own (97 \u00d7 61)");
    EXPECT_EQ(Field(fields, "Render").chosen, 0); // the kaleidoscope, as chosen last
    EXPECT_EQ(Field(fields, "Render").choices,
        (std::vector<std::string> { "Kaleidoscope", "Seamless fill", "Tile" }));
    EXPECT_FALSE(Field(fields, "Smooth edges").checked);
    EXPECT_EQ(Field(fields, "File").fileName, File("spin.mp4"));

    // The progress window is already there when Choose returns, before the job has finished.
    ASSERT_NE(AnimationExportProgress(), nullptr);
    EXPECT_TRUE(AnimationExportProgress()->Visible());
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_EQ(failures, std::vector<std::string> {});
    EXPECT_EQ(AnimationExportProgress(), nullptr);
    EXPECT_EQ(Doc().view.notice, "Exported spin.mp4");
    // H.264 stores an odd size padded to the next even one.
    EXPECT_EQ(FramesAndSize(File("spin.mp4")), "98,62,120");
}

TEST_F(ExportAnimationTest, ShortGifAndWebpAnimationsReadBackWithTheirFrameCounts)
{
    Start();
    SetSource(SmoothPicture(64, 48));
    Doc().state.centerX = 32;
    Doc().state.centerY = 24;
    for (const std::string extension : { "gif", "webp" }) {
        SCOPED_TRACE(extension);
        const std::string file = File("short." + extension);
        AnswerFrames(12, 10, file);
        Choose(Doc().state.mainWindow->exportAnimationAction);
        ASSERT_TRUE(FinishFileJobs());
        EXPECT_EQ(failures, std::vector<std::string> {});
        if (extension == "gif") {
            EXPECT_EQ(FramesAndSize(file), "64,48,12");
            continue;
        }
        // Unlike ffprobe in SetUp, a missing webpmux is a failure and not a skip, so the WebP
        // count cannot go unchecked unnoticed.
        if (RunShell("command -v webpmux >" + Quoted(File("which.txt")) + " 2>&1") != 0) {
            ADD_FAILURE() << "webpmux (package webp) is needed to count an animated WebP's frames";
            continue;
        }
        const std::string info = Run("webpmux -info " + Quoted(file));
        EXPECT_NE(info.find("Canvas size: 64 x 48"), std::string::npos) << info;
        EXPECT_NE(info.find("Number of frames: 12"), std::string::npos) << info;
    }
}

// A picture's size, the export size chosen for it, and the frames' size.
struct SizeCase
{
    int width;
    int height;
    AnimationExport::Size size;
    int fittedWidth;
    int fittedHeight;
};

// A picture larger than full HD is fitted to 1920 x 1080 by default, at an
// even size; the picture's own size stays the first choice.
TEST_F(ExportAnimationTest, ALargePictureIsFittedToFullHdByDefault)
{
    using Size = AnimationExport::Size;
    using Case = SizeCase;
    // Exactly 1920 x 1080 still fits and keeps its own size; one pixel more on either side
    // switches to fitting. For 1921 x 1080 the scale 1920/1921 gives a height of about 1079.4,
    // which becomes the even 1080.
    const Case cases[] = {
        { 1920, 1080, Size::Source, 1920, 1080 },
        { 1921, 1080, Size::Fit1920x1080, 1920, 1080 },
        { 1000, 1081, Size::Fit1920x1080, 1000, 1080 },
        { 5640, 3172, Size::Fit1920x1080, 1920, 1080 },
    };
    for (const Case& use : cases) {
        const AnimationExport settings = DefaultAnimationExport(use.width, use.height);
        EXPECT_EQ(settings.size, use.size) << use.width << " x " << use.height;
        const FrameSize fitted = ExportFrameSize(use.width, use.height, settings.size);
        EXPECT_EQ(fitted.width, use.fittedWidth) << use.width << " x " << use.height;
        EXPECT_EQ(fitted.height, use.fittedHeight) << use.width << " x " << use.height;
    }
    Start();
    // The width alone exceeds the limit here; a height of 500 would fit.
    SetSource(SmoothPicture(2000, 500));
    Doc().fileHistory.savedName = File("large.png");
    Choose(Doc().state.mainWindow->exportAnimationAction);
    ASSERT_EQ(questions.size(), 1u);
    const DialogField& size = Field(questions[0].fields, "Size");
    EXPECT_EQ(size.chosen, 1);
    EXPECT_EQ(size.choices[0], "The picture's own (2000 \u00d7 500)");
}

TEST_F(ExportAnimationTest, FittedSizesKeepThePicturesShape)
{
    using Size = AnimationExport::Size;
    using Case = SizeCase;
    // The smaller of the two scales wins, and small pictures are enlarged: 64 x 48 into 1280 x 720
    // has scales 20 and 15, so 15 gives 960 x 720. Fitted sides come out even, as 57.6 becomes 58
    // for 100 x 3, but 5000 x 1 keeps a height of 1 instead of vanishing. The picture's own size
    // may stay odd.
    const std::vector<Case> cases = {
        { 97, 61, Size::Source, 97, 61 },
        { 64, 48, Size::Fit1280x720, 960, 720 },
        { 64, 48, Size::Fit1920x1080, 1440, 1080 },
        { 4000, 1000, Size::Fit1920x1080, 1920, 480 },
        { 3000, 3001, Size::Fit1280x720, 720, 720 },
        { 5000, 1, Size::Fit1280x720, 1280, 1 },
        { 1000, 1001, Size::Fit1280x720, 720, 720 },
        { 100, 3, Size::Fit1920x1080, 1920, 58 },
    };
    for (const Case& use : cases) {
        const FrameSize fitted = ExportFrameSize(use.width, use.height, use.size);
        EXPECT_EQ(fitted.width, use.fittedWidth) << use.width << " x " << use.height;
        EXPECT_EQ(fitted.height, use.fittedHeight) << use.width << " x " << use.height;
    }
    AnimationExport settings;
    EXPECT_EQ(settings.Frames(), 120);
    // 2.5 seconds at 24 frames a second are 60 frames.
    settings.length = 2.5;
    settings.framesPerSecond = 24;
    EXPECT_EQ(settings.Frames(), 60);
    // Now the length is itself the frame count and the rate no longer matters; 2.5 comes out as 3.
    settings.unit = AnimationExport::Unit::Frames;
    EXPECT_EQ(settings.Frames(), 3);

    // No time is estimated before the first frame, nor once all frames are done.
    EXPECT_EQ(ExportProgressText(0, 0, 120), "Frame 0 of 120");
    // 20 frames in 10 s are 0.5 s each, so the 100 left take 50 s.
    EXPECT_EQ(ExportProgressText(10, 20, 120), "Frame 20 of 120 \u2014 about 50 s left");
    // 10 frames in 30 s are 3 s each, so the 90 left take 270 s, shown as 4 min 30 s.
    EXPECT_EQ(ExportProgressText(30, 10, 100), "Frame 10 of 100 \u2014 about 4 min 30 s left");
    EXPECT_EQ(ExportProgressText(5, 120, 120), "Frame 120 of 120");
}

TEST_F(ExportAnimationTest, AFittedExportHasTheFittedSize)
{
    Start();
    SetSource(SmoothPicture(64, 48));
    Doc().state.centerX = 32;
    Doc().state.centerY = 24;
    const std::string file = File("fitted.webm");
    AnswerFrames(3, 10, file);
    // A copy is needed because edit is replaced next; calling edit from within its own replacement
    // would recurse without end.
    const auto frames = edit;
    edit = [&](std::vector<DialogField>& fields) {
        frames(fields);
        Field(fields, "Size").chosen = 2; // 1280 x 720
    };
    Choose(Doc().state.mainWindow->exportAnimationAction);
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_EQ(failures, std::vector<std::string> {});
    EXPECT_EQ(FramesAndSize(file), "960,720,3");
}

TEST_F(ExportAnimationTest, EscStopsTheExportLeavesNoFileAndTheWindowGoesOn)
{
    Start();
    SetSource(SmoothPicture(64, 48));
    const std::string file = File("long.mp4");
    // At 30 frames a second this is about 55 minutes of video, long enough for the export to be
    // still running during the checks below.
    AnswerFrames(100000, 30, file);
    Choose(Doc().state.mainWindow->exportAnimationAction);
    // Waiting for a written frame makes the cancellation hit an export in progress, not one that
    // has yet to begin.
    ASSERT_TRUE(ExportUnderWay());

    // While it runs, its file is no one else's, and one export is enough.
    failures.clear();
    Choose(Doc().state.mainWindow->exportAnimationAction);
    const std::string busy = "Please wait: long.mp4 is still being exported";
    EXPECT_EQ(failures, (std::vector<std::string> { busy }));
    // Still one question: the second export was refused before its dialog opened.
    EXPECT_EQ(questions.size(), 1u);
    failures.clear();
    // Called directly and not through the menu, these commands throw their refusal instead of
    // adding it to failures.
    for (const auto& command : { std::function<void()>([&] { LoadSourcePicture(file); }),
             std::function<void()>([&] { SaveKaleidoscopeAs(file); }) }) {
        try {
            command();
            ADD_FAILURE() << "not refused";
        } catch (const Exception& refusal) {
            EXPECT_EQ(refusal.Message, busy);
        }
    }

    ProgressWindow* progress = AnimationExportProgress();
    QTest::keyClick(progress->Window(), Qt::Key_Escape);
    // The key only marks the export as cancelled; the job stops afterwards, which is why
    // FinishFileJobs follows. The progress pointer must not be used after that, as the window is
    // gone by then.
    EXPECT_TRUE(progress->Cancelled());
    ASSERT_TRUE(FinishFileJobs());
    // A cancelled export is reported as a notice, not as a failure.
    EXPECT_EQ(failures, std::vector<std::string> {});
    EXPECT_EQ(Doc().view.notice, "Export of long.mp4 cancelled");
    EXPECT_EQ(AnimationExportProgress(), nullptr);
    EXPECT_FALSE(fs::exists(file));
    // Searching for "long" anywhere in the names also finds a partial file kept under a name
    // derived from the output's.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("long"), std::string::npos) << entry.path();

    // The window goes on: the next export runs to its end.
    AnswerFrames(2, 30, File("after.mp4"));
    Choose(Doc().state.mainWindow->exportAnimationAction);
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_EQ(failures, std::vector<std::string> {});
    EXPECT_EQ(FramesAndSize(File("after.mp4")), "64,48,2");
}

TEST_F(ExportAnimationTest, ADestinationThatCannotBeWrittenIsNamedInTheMessage)
{
    Start();
    SetSource(SmoothPicture(32, 32));
    // The folder "missing" does not exist, and the export must not create it, as the last check
    // confirms.
    const std::string file = File("missing/out.mp4");
    AnswerFrames(5, 30, file);
    Choose(Doc().state.mainWindow->exportAnimationAction);
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_EQ(failures, std::vector<std::string> { "Cannot create file " + file });
    EXPECT_EQ(AnimationExportProgress(), nullptr);
    EXPECT_FALSE(ExportJobRunning());
    EXPECT_FALSE(fs::exists(File("missing")));
}

TEST_F(ExportAnimationTest, TheTileAtACountThatDoesNotTileIsRefusedAndNoFileIsWritten)
{
    Start();
    SetSource(SmoothPicture(75, 53));
    // 14 is not among the counts that tile, so the Tile choice below has to fail.
    Doc().state.facetCount = 14;
    const std::string file = File("tile.gif");
    edit = [&](std::vector<DialogField>& fields) {
        Field(fields, "Render").chosen = 2;
        Field(fields, "File").fileName = file;
    };
    Choose(Doc().state.mainWindow->exportAnimationAction);
    ASSERT_TRUE(FinishFileJobs());
    EXPECT_EQ(failures, std::vector<std::string> { "A tile needs 6, 8 or 12 facets" });
    EXPECT_FALSE(ExportJobRunning());
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ExportAnimationTest, FramesAreTheBatchToolsFramesForTheSameWedge)
{
    Start();
    // Both sides start from this one file: the window gets its loaded bitmap and the tool reads it
    // by name.
    SaveBitmap(SmoothPicture(75, 53), File("source.bmp"));
    HeldPicture source;
    source.LoadFromFile(File("source.bmp"));
    // The dialog's Render and Smooth edges, and the tool's options for them.
    struct RenderCase
    {
        const char* name;
        int render; // Kaleidoscope, Seamless fill, Tile
        bool smooth;
        int facets;
        std::vector<std::string> options;
    };
    // The tile case uses 8 facets because 10 would be refused for a tile.
    const std::vector<RenderCase> cases = {
        { "kaleidoscope", 0, false, 10, {} },
        { "fill", 1, false, 10, { "--fill" } },
        { "smooth-tile", 2, true, 8, { "--tile", "--smooth" } },
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSource(*source.Bitmap());
        Doc().state.facetCount = c.facets;
        Doc().state.centerX = 30;
        Doc().state.centerY = 20;
        Doc().state.rotation = 0.3f;
        const std::string window = File(std::string("window-") + c.name + ".gif");
        const std::string tool = File(std::string("tool-") + c.name + ".gif");
        // The function refers to this iteration's locals, so it must be set anew for each case
        // before Choose.
        edit = [&](std::vector<DialogField>& fields) {
            Field(fields, "Length").number = 8;
            Field(fields, "Counted in").chosen = 1;
            Field(fields, "Frames a second").number = 10;
            Field(fields, "Turns").number = 0.5;
            Field(fields, "Apex ends at X").number = 50;
            Field(fields, "Apex ends at Y").number = 40;
            Field(fields, "Render").chosen = c.render;
            Field(fields, "Smooth edges").checked = c.smooth;
            Field(fields, "File").fileName = window;
        };
        Choose(Doc().state.mainWindow->exportAnimationAction);
        ASSERT_TRUE(FinishFileJobs());
        ASSERT_EQ(failures, std::vector<std::string> {});

        // These options mirror the window state and the dialog answers above one for one; a change
        // to either side needs the same change on the other, or the frames differ.
        std::vector<std::string> arguments = { "--quiet", "--facets", std::to_string(c.facets),
            "--apex", "30,20", "--rotation", FloatText(0.3f), "--frames", "8", "--turns", "0.5",
            "--apex-to", "50,40", "--fps", "10" };
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), { File("source.bmp"), tool });
        const test::ToolRun run = RunRenderTool(arguments, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;

        // Frames 0, 5 and 7 decoded from both, pixel for pixel.
        for (const int frame : { 0, 5, 7 }) {
            // The comma is escaped because ffmpeg would otherwise take it as the start of another
            // filter. -y lets each frame overwrite the PNG left by the one before.
            const std::string select
                = " -vf 'select=eq(n\\," + std::to_string(frame) + ")' -frames:v 1 -y ";
            Run("ffmpeg -nostdin -loglevel error -i " + Quoted(window) + select
                + Quoted(File("window.png")));
            Run("ffmpeg -nostdin -loglevel error -i " + Quoted(tool) + select
                + Quoted(File("tool.png")));
            HeldPicture fromWindow;
            fromWindow.LoadFromFile(File("window.png"));
            HeldPicture fromTool;
            fromTool.LoadFromFile(File("tool.png"));
            // The tool's bitmap is dereferenced in the next line, so a null one has to end the
            // test here.
            ASSERT_NE(fromTool.Bitmap(), nullptr);
            EXPECT_TRUE(SamePicture(fromWindow.Bitmap(), ReferenceOf(*fromTool.Bitmap()))) << frame;
        }
    }
}

} // namespace
