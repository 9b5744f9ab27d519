// The Load/Save window: its form description, opening it, Load, Save,
// returning to the main window, and the window states after each action.

#include "test_load_save_window_fixture.h"
#include "windows/document.h"

#include <QApplication>
#include <QMetaObject>
#include <QTest>
#include <QWidget>

#include <functional>
#include <ostream>
#include <utility>

using namespace zentriscal;
using namespace zentriscal::test;

namespace {

// Runs a check each time the main window is shown, before its show steps,
// while it lives.
class AtShow : public QObject
{
public:
    // The filter sits on the main window as it is now, and Qt hands an event to a filter before
    // the window itself, so the check sees the state that the show call found.
    explicit AtShow(std::function<void()> check)
        : check_(std::move(check))
    {
        Doc().state.mainWindow->installEventFilter(this);
    }
    // The window is looked up again here, so it must be the same live window as at construction.
    // Leaving the scope ends the watch, and later shows of the main window no longer run the
    // check.
    ~AtShow() override { Doc().state.mainWindow->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A spontaneous show comes from the window system, for example when a minimized window is
        // brought back. Only shows that the program itself asked for run the check.
        if (event->type() == QEvent::Show && !event->spontaneous())
            check_();
        // False passes the event on to the window. True would swallow it, and the window's own
        // show handling would not run.
        return false;
    }

private:
    // Runs inside the show call, so whatever it captures by reference must outlive this object.
    // The tests declare those variables before the block that holds the watch.
    std::function<void()> check_;
};

// Runs probe on the next pass of the message pump.
void OnNextPump(std::function<void()> probe)
{
    // The queued connection only posts the probe and returns at once. It must therefore be posted
    // before the click that is to be observed, and the variables it refers to must still exist
    // when the pump delivers it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(probe), Qt::QueuedConnection);
}

// The window is never opened here, so these are its values before any show, including the
// maximized state that it already carries while hidden.
TEST_F(LoadSaveWindowTest, EveryControlHasItsNameAndText)
{
    // The names that automation finds the controls by.
    const std::pair<const char*, const QWidget*> names[] = {
        { "DriveComboBox1", Doc().loadSaveWindow->driveBox },
        { "DirectoryListBox1", Doc().loadSaveWindow->folderList },
        { "FileListBox1", Doc().loadSaveWindow->fileList },
        { "Button1", Doc().loadSaveWindow->loadButton },
        { "Button2", Doc().loadSaveWindow->saveButton },
        { "Edit1", Doc().loadSaveWindow->fileNameBox },
        { "Button3", Doc().loadSaveWindow->returnButton },
        { "Label1", Doc().loadSaveWindow->statusLabel },
    };
    for (const auto& [name, control] : names) {
        EXPECT_EQ(control->objectName(), name);
        // window() gives the topmost parent, so this fails for a control that was left without a
        // parent or put in another window.
        EXPECT_EQ(control->window(), Doc().loadSaveWindow) << name;
    }
    EXPECT_EQ(Doc().loadSaveWindow->objectName(), "Form2");

    EXPECT_EQ(Doc().loadSaveWindow->windowTitle(), "Load/Save");
    EXPECT_EQ(Doc().loadSaveWindow->loadButton->text(), "Load");
    EXPECT_EQ(Doc().loadSaveWindow->saveButton->text(), "Save");
    EXPECT_EQ(Doc().loadSaveWindow->returnButton->text(), "Return to Main");
    EXPECT_EQ(StatusText(), "Idle");
    EXPECT_EQ(NameBoxText(), "");
    // Every picture file that can be read, by extension in any letter case.
    EXPECT_EQ(Doc().loadSaveWindow->fileList->mask(), ReadablePictureMask());
    for (const char* picture :
        { "a.bmp", "a.png", "A.JPG", "a.jpeg", "a.WebP", "a.tif", "a.tiff", "a.gif" })
        EXPECT_TRUE(MatchesMask(picture, Doc().loadSaveWindow->fileList->mask())) << picture;
    // The last name holds ".bmp" but ends in ".txt": the mask has to match the end of the name,
    // not a part of it.
    for (const char* other : { "a.txt", "a", "a.bmp.txt" })
        EXPECT_FALSE(MatchesMask(other, Doc().loadSaveWindow->fileList->mask())) << other;
    // The desktop's own font, and no icon of the window's own: the
    // application's icon stands for it.
    EXPECT_EQ(Doc().loadSaveWindow->font(), QApplication::font(Doc().loadSaveWindow));
    // Comparing fonts alone would also pass if an equal font had been set explicitly. The
    // attribute tells a font that was set from one that was inherited.
    EXPECT_FALSE(Doc().loadSaveWindow->testAttribute(Qt::WA_SetFont));
    EXPECT_FALSE(Doc().loadSaveWindow->testAttribute(Qt::WA_SetWindowIcon));
    // The window state is a set of flags, so the maximized bit is tested on its own. Qt keeps it
    // on a hidden window and applies it at the next show.
    EXPECT_TRUE(Doc().loadSaveWindow->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(Doc().loadSaveWindow->isVisible());
}

TEST_F(LoadSaveWindowTest, TabOrderFollowsTheFormDescription)
{
    const std::vector<QWidget*> order = { Doc().loadSaveWindow->driveBox,
        Doc().loadSaveWindow->folderList, Doc().loadSaveWindow->fileList,
        Doc().loadSaveWindow->loadButton, Doc().loadSaveWindow->saveButton,
        Doc().loadSaveWindow->fileNameBox, Doc().loadSaveWindow->returnButton };
    std::vector<QWidget*> seen;
    QWidget* widget = order.front();
    // The focus chain is a ring that starts and ends at the drive box, so the first widget has to
    // be handled before the end test. The limit of 8 sightings, one more than the 7 controls,
    // stops the walk if the ring repeats controls without coming back to the drive box.
    do {
        // The chain also runs through widgets that are not in the list, such as labels and the
        // inner parts of the lists. Only the listed controls are recorded, so the others may stand
        // anywhere between them.
        for (QWidget* control : order)
            if (control == widget)
                seen.push_back(control);
        widget = widget->nextInFocusChain();
    } while (widget != order.front() && seen.size() < order.size() + 1);
    EXPECT_EQ(seen, order);
}

TEST_F(LoadSaveWindowTest, OpensMaximizedWithItsNormalBoundsAndHidesTheMainWindow)
{
    // Sets up the opposite of what opening must bring about: main window shown, timer running,
    // stop flag 0. Otherwise the checks below could pass without the window having done anything.
    Doc().state.mainWindow->showInFront();
    Doc().state.mainWindow->wedgeTimer->start();
    Doc().state.stopFlag = 0;

    OpenWindow();

    EXPECT_EQ(Doc().state.stopFlag, 1);
    EXPECT_FALSE(Doc().state.mainWindow->wedgeTimer->isActive());
    EXPECT_TRUE(OnlyLoadSaveShown());
    EXPECT_TRUE(Doc().loadSaveWindow->isMaximized());
    // The normal geometry is the place and size the window takes when restored. Qt reports it
    // while the window is still maximized, so it can be checked without restoring.
    const QRect normal = Doc().loadSaveWindow->normalGeometry();
    EXPECT_EQ(normal.left(), 185);
    EXPECT_EQ(normal.top(), 135);
    EXPECT_EQ(normal.width(), 435);
    EXPECT_EQ(normal.height(), 345);
    EXPECT_EQ(StatusText(), "Idle");
    // Active, with the name box ready for a name.
    ASSERT_TRUE(QTest::qWaitFor([] { return Doc().loadSaveWindow->isActiveWindow(); }, 30000));
    // Qt reports a focus widget only while one of the application's windows is active, hence the
    // wait for activation just before.
    EXPECT_EQ(QApplication::focusWidget(), Doc().loadSaveWindow->fileNameBox);

    // Restored by the user and closed, it opens maximized again.
    Doc().loadSaveWindow->showNormal();
    // showNormal has cleared the maximized state, so the window closes unmaximized. The check
    // below therefore holds only if opening sets the state anew.
    Doc().loadSaveWindow->close();
    OpenWindow();
    EXPECT_TRUE(Doc().loadSaveWindow->isMaximized());
}

TEST_F(LoadSaveWindowTest, LoadReadsTheFileIntoTheSourceAndReturnsWithACopy)
{
    // Width and height differ, so a mix-up of the two shows. The same three numbers, 40, 25 and 7,
    // are given to HoldsPattern later to recognize this very picture.
    WriteTestBmp(Path("pic.bmp"), 40, 25, 7);
    OpenWindow();
    SetNameBoxText(Path("pic.bmp"));
    std::string statusDuringPump;
    // Starts as true, the value the test rejects, so that a probe that never ran makes the test
    // fail instead of passing unnoticed.
    bool loadedDuringPump = true;
    // Posted before the click. The handler's own message pump delivers it, which makes visible the
    // moment between setting the status text and reading the file.
    OnNextPump([&] {
        statusDuringPump = StatusText();
        loadedDuringPump = Doc().state.mainWindow->sourceImage->Picture().Bitmap() != nullptr;
    });
    // What the main window sees when it is shown.
    bool checkedAtShow = false, loadSaveVisibleAtShow = false, loadedAtShow = false;
    std::string statusAtShow;
    {
        // The watch covers just the click and the file jobs. It records values instead of checking
        // them on the spot, and checkedAtShow and its neighbours start as false, so a show that
        // never happened fails as well.
        const AtShow watch([&] {
            checkedAtShow = Doc().state.mainWindow->newSourceLoaded;
            loadSaveVisibleAtShow = Doc().loadSaveWindow->isVisible();
            loadedAtShow
                = HoldsPattern(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), 40, 25, 7);
            statusAtShow = StatusText();
        });

        Doc().loadSaveWindow->loadButton->click();

        FinishFileJobs();
    }

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(statusDuringPump, "Working!!");
    EXPECT_FALSE(loadedDuringPump) << "the file is read after the pump";
    EXPECT_TRUE(checkedAtShow) << "the new-source flag is set before the main window is shown";
    EXPECT_TRUE(loadSaveVisibleAtShow) << "the main window is shown before this one hides";
    EXPECT_TRUE(loadedAtShow);
    // The status changes last: it is still "Working!!" while the main window is being shown and
    // reads "Idle!!" only when the load is over.
    EXPECT_EQ(statusAtShow, "Working!!");

    EXPECT_TRUE(OnlyMainShown());
    EXPECT_EQ(StatusText(), "Idle!!");
    // The flag was true at the moment of the show and is false again here, so it marks a new
    // source only for the time in which the main window takes it over.
    EXPECT_FALSE(Doc().state.mainWindow->newSourceLoaded);
    EXPECT_TRUE(HoldsPattern(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), 40, 25, 7));
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Width(), 40);
    EXPECT_EQ(Doc().state.mainWindow->sourceImage->Height(), 25);
    EXPECT_TRUE(
        HoldsPattern(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), 40, 25, 7));
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Width(), 40);
    EXPECT_EQ(Doc().state.mainWindow->kaleidoscopeImage->Height(), 25);
    EXPECT_EQ(Doc().state.outlineFresh, 1);
    EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());

    // A copy: drawing on the kaleidoscope leaves the source as it was.
    Doc().state.mainWindow->kaleidoscopeImage->PictureCanvas().Pixels[0][0]
        = ~PatternColour(0, 0, 7) & 0xFFFFFF;
    // The pixel written above is the bitwise opposite of the pattern's colour within 24 bits, so
    // it surely differs from it. If the two images shared one bitmap, the source would no longer
    // hold the pattern at (0, 0).
    EXPECT_TRUE(HoldsPattern(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), 40, 25, 7));
}

TEST_F(LoadSaveWindowTest, LoadReplacesTheKaleidoscopeAndLeavesNoGhostOutline)
{
    LoadSourceAndOpen(1);
    // An outline drawn on the old picture, far from where the next one goes.
    Doc().state.pointerX = 5;
    Doc().state.pointerY = 5;
    Doc().state.mainWindow->DrawWedgeOnSource();
    // Drawing the outline turns outlineFresh from 1 to 0. This makes sure that an outline really
    // is on the old source when the next file is loaded; without one the test would prove nothing.
    ASSERT_EQ(Doc().state.outlineFresh, 0);

    WriteTestBmp(Path("next.bmp"), 90, 70, 2);
    SetNameBoxText(Path("next.bmp"));
    Doc().loadSaveWindow->loadButton->click();
    FinishFileJobs();
    ASSERT_TRUE(messages.empty());
    // Besides checking the load, this establishes that the kaleidoscope holds the file's clean
    // pixels. The steps below use it as the fresh copy to compare with.
    EXPECT_TRUE(
        HoldsPattern(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap(), 90, 70, 2));
    Doc().state.pointerX = 60;
    Doc().state.pointerY = 50;
    // This is the first outline on the new picture, at (60, 50) inside its 90 by 70 pixels. If the
    // load had left outlineFresh at 0, traces of the outline at (5, 5) could appear in these
    // pixels.
    Doc().state.mainWindow->DrawWedgeOnSource();
    const std::vector<std::uint32_t> drawn
        = PixelsOf(Doc().state.mainWindow->sourceImage->Picture().Bitmap());

    // The same outline drawn on a fresh copy of the file.
    Doc().state.mainWindow->sourceImage->Picture().Assign(
        Doc().state.mainWindow->kaleidoscopeImage->Picture());
    // The clean picture was assigned directly and not through a load, so the flag is set by hand
    // to say that no outline is on it yet.
    Doc().state.outlineFresh = 1;
    Doc().state.mainWindow->DrawWedgeOnSource();
    EXPECT_EQ(drawn, PixelsOf(Doc().state.mainWindow->sourceImage->Picture().Bitmap()));
    // Guards the comparison before it: had neither call drawn anything, both pictures would be
    // equal and the test would pass for the wrong reason.
    EXPECT_NE(drawn, PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap()))
        << "an outline was drawn";
}

// Ways of naming the same file in fileNameBox; each load must bring in its pixels.
struct NamedLoad
{
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters, digits and underscores.
    const char* label;
    const char* fileOnDisk;
    // Prepares the window and returns the text for fileNameBox ("" when the
    // preparation filled fileNameBox itself).
    std::function<std::string(const std::string& folder)> prepare;
    bool useDoubleClick = false;
};

// GoogleTest finds this function by the argument's type and prints the label for a case, where it
// would otherwise print the structure's raw bytes.
void PrintTo(const NamedLoad& c, std::ostream* out)
{
    *out << c.label;
}

class LoadByName : public LoadSaveWindowTest, public ::testing::WithParamInterface<NamedLoad>
{
};

TEST_P(LoadByName, LoadsThePicture)
{
    const NamedLoad& c = GetParam();
    // A second picture with another size and pattern lies in the same folder, so a load that takes
    // the wrong file from the list does not pass.
    WriteTestBmp(Path("other.bmp"), 8, 8, 9);
    WriteTestBmp(Path(c.fileOnDisk), 33, 17, 4);
    OpenWindow();
    // Runs once the window is open, because several cases set the file list's folder or pick a
    // file in it.
    const std::string text = c.prepare(folder);
    if (!text.empty())
        SetNameBoxText(text);
    // The double-click case calls the handler directly through Dispatch. It must end in the same
    // state as the Load button, so both ways share the checks below.
    if (c.useDoubleClick)
        Dispatch([] { Doc().loadSaveWindow->onFileDoubleClicked(); });
    else
        Doc().loadSaveWindow->loadButton->click();
    FinishFileJobs();
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
    EXPECT_TRUE(HoldsPattern(Doc().state.mainWindow->sourceImage->Picture().Bitmap(), 33, 17, 4));
    EXPECT_TRUE(OnlyMainShown());
    EXPECT_EQ(StatusText(), "Idle!!");
}

// The list's present place of a name, or -1 if it is not there. Call it after the folder has been
// set, and use the result before the list changes.
int FileIndex(const std::string& name)
{
    const std::vector<std::string> files = Doc().loadSaveWindow->fileList->fileNames();
    const auto found = std::find(files.begin(), files.end(), name);
    return found == files.end() ? -1 : int(found - files.begin());
}

INSTANTIATE_TEST_SUITE_P(Names, LoadByName,
    ::testing::Values(
        NamedLoad { "FullPath", "pic.bmp", [](const std::string& f) { return f + "/pic.bmp"; } },
        NamedLoad {
            "UpperCaseExtension", "PIC.BMP", [](const std::string& f) { return f + "/PIC.BMP"; } },
        NamedLoad {
            "MixedCaseExtension", "pic.Bmp", [](const std::string& f) { return f + "/pic.Bmp"; } },
        NamedLoad { "BareNameFromTheFileListsFolder", "pic.bmp",
            [](const std::string& f) {
                // The name box will hold no folder at all, so the load has to look in the folder
                // that the file list shows.
                Doc().loadSaveWindow->fileList->setFolder(f);
                return std::string("pic.bmp");
            } },
        NamedLoad { "PickedInTheFileList", "pic.bmp",
            [](const std::string& f) {
                Doc().loadSaveWindow->fileList->setFolder(f);
                ChooseFile(FileIndex("pic.bmp"));
                // Picking a file writes its full path into the name box. The empty string returned
                // next keeps the test from overwriting that text, so the load uses what the list
                // filled in.
                EXPECT_EQ(NameBoxText(), f + "/pic.bmp");
                return std::string();
            } },
        NamedLoad { "DoubleClickedInTheFileList", "pic.bmp",
            [](const std::string& f) {
                Doc().loadSaveWindow->fileList->setFolder(f);
                ChooseFile(FileIndex("pic.bmp"));
                return std::string();
            },
            true }),
    [](const ::testing::TestParamInfo<NamedLoad>& param) { return param.param.label; });

// A load that fails: the message shown, and nothing of the windows or the
// pictures changed but the status text.
struct FailedLoad
{
    const char* label;
    // Creates what the case needs and returns fileNameBox's text.
    std::function<std::string(const std::string& folder)> prepare;
    // The message as the standard display shows it; "{}" stands for fileNameBox.
    const char* shown;
};

void PrintTo(const FailedLoad& c, std::ostream* out)
{
    *out << c.label;
}

class LoadFailure : public LoadSaveWindowTest, public ::testing::WithParamInterface<FailedLoad>
{
};

TEST_P(LoadFailure, IsShownAndChangesNothingButTheStatus)
{
    const FailedLoad& c = GetParam();
    // Puts real pictures in place first, so that "nothing changed" is tested against pixels and
    // not against empty images.
    LoadSourceAndOpen();
    const std::vector<std::uint32_t> source
        = PixelsOf(Doc().state.mainWindow->sourceImage->Picture().Bitmap());
    const std::vector<std::uint32_t> kaleidoscope
        = PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap());
    const std::string text = c.prepare(folder);
    SetNameBoxText(text);

    Doc().loadSaveWindow->loadButton->click();

    FinishFileJobs();

    // The raw text of the name box takes the place of "{}", so a message must repeat the name as
    // it was typed. For MissingBareName that is just "gone.bmp", without the folder.
    ExpectOneFailureShownHere(c.shown, text);
    EXPECT_FALSE(Doc().state.mainWindow->newSourceLoaded);
    EXPECT_EQ(NameBoxText(), text);
    EXPECT_EQ(PixelsOf(Doc().state.mainWindow->sourceImage->Picture().Bitmap()), source);
    EXPECT_EQ(
        PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap()), kaleidoscope);

    // Back in the main window the kaleidoscope picture is still the old one.
    Doc().loadSaveWindow->returnButton->click();
    EXPECT_TRUE(OnlyMainShown());
    EXPECT_EQ(
        PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap()), kaleidoscope);
    // Return to Main does not touch the status text, so the "Working!!" that the failed load left
    // behind is still there.
    EXPECT_EQ(StatusText(), "Working!!");
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadFailure,
    ::testing::Values(FailedLoad { "EmptyName", [](const std::string&) { return std::string(); },
                          "No file name was given." },
        FailedLoad { "NoExtension",
            [](const std::string& f) {
                // The content is a real bitmap, so the refusal can only come from the missing
                // extension.
                WriteTestBmp(f + "/picture", 4, 4, 1);
                return f + "/picture";
            },
            "Cannot open file {}: it is not a picture Zentriscal reads." },
        FailedLoad { "DotInAFolderNameOnly",
            [](const std::string& f) {
                // The path has ".bmp" in the folder's name while the file itself has no extension.
                // A search for the last dot in the whole path would wrongly find one.
                std::filesystem::create_directory(f + "/pictures.bmp");
                WriteTestBmp(f + "/pictures.bmp/picture", 4, 4, 1);
                return f + "/pictures.bmp/picture";
            },
            "Cannot open file {}: it is not a picture Zentriscal reads." },
        FailedLoad { "AFolder",
            [](const std::string& f) {
                // The name ends like a picture's, so it passes as far as its extension goes. The
                // message still has to say that it is a folder.
                std::filesystem::create_directory(f + "/pictures.bmp");
                return f + "/pictures.bmp";
            },
            "Cannot open file {}: it is a folder." },
        FailedLoad { "UnknownExtension",
            [](const std::string& f) {
                WriteTestBmp(f + "/picture.txt", 4, 4, 1);
                return f + "/picture.txt";
            },
            "Cannot open file {}: it is not a picture Zentriscal reads." },
        FailedLoad { "MissingFile", [](const std::string& f) { return f + "/missing.bmp"; },
            "Cannot open file {}: it does not exist." },
        FailedLoad { "MissingBareName",
            [](const std::string& f) {
                Doc().loadSaveWindow->fileList->setFolder(f);
                return std::string("gone.bmp");
            },
            "Cannot open file {}: it does not exist." },
        FailedLoad { "TextFileNamedBmp",
            [](const std::string& f) {
                // The reverse of the cases with a wrong name: the extension is right, and only the
                // content shows that this is no picture.
                WriteTextFile(f + "/notes.bmp", "This is plain text, not a picture.\n");
                return f + "/notes.bmp";
            },
            "Cannot open file {}: it is not a picture Zentriscal reads." },
        FailedLoad { "CutShortPng",
            [](const std::string& f) {
                const std::string whole = f + "/whole.png";
                HeldPicture picture;
                picture.SetBitmap(std::make_unique<Image>(40, 30));
                picture.SaveToFile(whole);
                const std::string bytes = ReadWholeFile(whole);
                // Keeps the first half of a PNG file, for example 100 of 200 bytes. Its signature
                // survives at the front, so it is still recognized as a PNG, and the message must
                // tell damage from a foreign format.
                WriteTextFile(f + "/cut.png", bytes.substr(0, bytes.size() / 2));
                return f + "/cut.png";
            },
            "Cannot open file {}: it is damaged or cut short." }),
    [](const ::testing::TestParamInfo<FailedLoad>& param) { return param.param.label; });

TEST_F(LoadSaveWindowTest, SaveWritesTheFormatThatTheExtensionNamesUnderExactlyThatName)
{
    LoadSourceAndOpen(3);
    const std::vector<std::uint32_t> kaleidoscope
        = PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap());
    struct Case
    {
        const char* name;
        // A std::string and not a plain pointer, because the TIFF signature ends in a zero byte.
        // Built with the explicit length 4 it keeps that byte; built from the literal alone it
        // would stop at three.
        std::string signature; // the file's first bytes
    };
    const Case cases[] = {
        { "result.bmp", "BM" },
        { "result", "BM" },
        { "result.png", "\x89PNG" },
        { "result.PNG", "\x89PNG" },
        { "result.webp", "RIFF" },
        { "result.tif", std::string("II*\0", 4) },
        { "result.tiff", std::string("II*\0", 4) },
    };
    // The plain "result" expects "BM" and is read back under exactly that name: without an
    // extension the format is BMP, and no ".bmp" is added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string statusDuringPump;
        OnNextPump([&] { statusDuringPump = StatusText(); });
        SetNameBoxText(Path(c.name));

        Doc().loadSaveWindow->saveButton->click();

        FinishFileJobs();

        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(statusDuringPump, "Working!!");
        EXPECT_EQ(StatusText(), "Idle!!");
        EXPECT_TRUE(OnlyLoadSaveShown());
        EXPECT_EQ(ReadWholeFile(Path(c.name)).substr(0, c.signature.size()), c.signature);
    }
    // Nothing else is left in the folder (no temporary file).
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    // One source file and seven saved ones make 8. The count takes result.png and result.PNG as
    // two files, so it needs a file system that tells letter case apart.
    EXPECT_EQ(entries, 1 + int(std::size(cases))) << "start.bmp and the saved files";

    // Loaded back, each lossless file is the same picture (WebP is lossy).
    for (const char* name : { "result.bmp", "result.png", "result.tiff" }) {
        SCOPED_TRACE(name);
        SetNameBoxText(Path(name));
        Doc().loadSaveWindow->loadButton->click();
        FinishFileJobs();
        ASSERT_TRUE(messages.empty());
        // Each load also replaces the kaleidoscope picture, so the comparison uses the pixels
        // taken at the start of the test and not the present ones.
        EXPECT_EQ(PixelsOf(Doc().state.mainWindow->sourceImage->Picture().Bitmap()), kaleidoscope);
        // A successful load has returned to the main window, so Load/Save is opened again for the
        // next round.
        Dispatch([] { Doc().state.mainWindow->onLoadSaveClicked(); });
    }
}

// An unknown extension is treated differently from none at all: "result" is saved as BMP, while
// "result.txt" is refused. The status stays at "Working!!", as after other failures.
TEST_F(LoadSaveWindowTest, SaveUnderAnExtensionThatNoFormatWritesIsRefusedAndWritesNothing)
{
    LoadSourceAndOpen(3);
    SetNameBoxText(Path("result.txt"));

    Doc().loadSaveWindow->saveButton->click();

    FinishFileJobs();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(DisplayedMessage(messages[0]),
        "Cannot save file " + Path("result.txt")
            + ": the name must end in .bmp, .jpeg, .jpg, .png, .tif, .tiff or .webp.");
    EXPECT_EQ(StatusText(), "Working!!");
    EXPECT_FALSE(std::filesystem::exists(Path("result.txt")));
}

// Save onto a file that exists asks "Replace <name>?", with the name as it
// stands in the file name box (typed, or filled in by the file list). Yes
// replaces the file; No writes nothing and leaves the status as it was.
struct SaveOver
{
    const char* label;
    bool pickedInTheFileList;
    bool yes;
};

void PrintTo(const SaveOver& c, std::ostream* out)
{
    *out << c.label;
}

class SaveOverAFile : public LoadSaveWindowTest, public ::testing::WithParamInterface<SaveOver>
{
};

TEST_P(SaveOverAFile, AsksFirstAndReplacesOnlyOnYes)
{
    const SaveOver& c = GetParam();
    replace = c.yes;
    LoadSourceAndOpen(5);
    const std::vector<std::uint32_t> kaleidoscope
        = PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap());
    // 5022 bytes of text that do not start with "BM". After No the whole content is compared, and
    // after Yes the first two bytes already show that a bitmap took its place.
    const std::string old = std::string(5000, 'x') + "the user's own picture";
    WriteTextFile(Path("old.bmp"), old);
    // Set after the file is written, so that the list contains it. It is also the folder in which
    // the bare name "old.bmp" is looked up.
    Doc().loadSaveWindow->fileList->setFolder(folder);
    if (c.pickedInTheFileList) {
        ChooseFile(FileIndex("old.bmp"));
    } else {
        SetNameBoxText("old.bmp");
    }
    const std::string name = NameBoxText();
    ASSERT_EQ(name, c.pickedInTheFileList ? Path("old.bmp") : "old.bmp");
    // "Idle" differs from both "Working!!" and "Idle!!", so the status tells apart a save that
    // never began, one under way and one that finished.
    Doc().loadSaveWindow->statusLabel->setText("Idle");
    std::string statusWhenAsked;
    // Takes the place of the current question handler in order to note the status at the moment of
    // asking. It still records the question and gives the case's answer.
    App().OnQuestion = [&](const std::string& question) {
        questions.push_back(question);
        statusWhenAsked = StatusText();
        return replace;
    };

    Doc().loadSaveWindow->saveButton->click();

    FinishFileJobs();

    EXPECT_EQ(questions, std::vector<std::string> { "Replace " + name + "?" });
    EXPECT_EQ(statusWhenAsked, "Idle") << "asked before the save begins";
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(OnlyLoadSaveShown());
    EXPECT_EQ(StatusText(), c.yes ? "Idle!!" : "Idle");
    const std::string now = ReadWholeFile(Path("old.bmp"));
    if (!c.yes) {
        EXPECT_EQ(now, old) << "No leaves the file byte for byte";
        // After No the file still holds the text, which is no picture, so there is nothing to load
        // back.
        return;
    }
    EXPECT_EQ(now.substr(0, 2), "BM");
    // The name box was not touched since the save, so the same text that named the target now
    // names the file to read.
    Doc().loadSaveWindow->loadButton->click();
    FinishFileJobs();
    ASSERT_TRUE(messages.empty());
    EXPECT_EQ(PixelsOf(Doc().state.mainWindow->sourceImage->Picture().Bitmap()), kaleidoscope);
}

INSTANTIATE_TEST_SUITE_P(Answers, SaveOverAFile,
    ::testing::Values(SaveOver { "TypedNameNo", false, false },
        SaveOver { "TypedNameYes", false, true }, SaveOver { "PickedInTheFileListNo", true, false },
        SaveOver { "PickedInTheFileListYes", true, true }),
    [](const ::testing::TestParamInfo<SaveOver>& param) { return param.param.label; });

// Only a save that would replace something asks.
TEST_F(LoadSaveWindowTest, SaveAsksNothingWhenThereIsNothingToReplace)
{
    LoadSourceAndOpen();
    // Something exists under this name, but it is not a file that could be replaced. The save must
    // fail with a message and not ask.
    std::filesystem::create_directory(Path("a folder"));
    struct Case
    {
        const char* label;
        std::string name;
        std::size_t messages;
    };
    const Case cases[] = {
        { "a new file", Path("new.bmp"), 0 },
        { "a folder's name", Path("a folder"), 1 },
        { "an empty name", "", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Messages are counted per row and so are cleared each time. The questions are not
        // cleared, because the list has to stay empty through the whole test.
        messages.clear();
        SetNameBoxText(c.name);
        Doc().loadSaveWindow->saveButton->click();
        FinishFileJobs();
        EXPECT_TRUE(questions.empty());
        EXPECT_EQ(messages.size(), c.messages);
    }
    // With no kaleidoscope picture there is nothing to save, so nothing to ask.
    Doc().state.mainWindow->kaleidoscopeImage->Picture().SetBitmap(nullptr);
    messages.clear();
    // The first row has already saved this file, so it exists now. A save that looked for an
    // existing file before looking for a picture would ask here.
    SetNameBoxText(Path("new.bmp"));
    Doc().loadSaveWindow->saveButton->click();
    FinishFileJobs();
    EXPECT_TRUE(questions.empty());
    // This is the message as it was raised. The full stop at the end of the same text in the
    // SaveFailure cases belongs to the displayed form.
    EXPECT_EQ(messages, std::vector<std::string> { "There is no kaleidoscope picture to save" });
}

// A save that cannot be carried out: the message shown, no file written, the
// status left at "Working!!" and the window still shown.
struct FailedSave
{
    const char* label;
    bool withPicture;
    std::function<std::string(const std::string& folder)> name;
    const char* shown; // "{}" stands for fileNameBox
};

void PrintTo(const FailedSave& c, std::ostream* out)
{
    *out << c.label;
}

class SaveFailure : public LoadSaveWindowTest, public ::testing::WithParamInterface<FailedSave>
{
};

TEST_P(SaveFailure, IsShownAndWritesNothing)
{
    const FailedSave& c = GetParam();
    // Opening the window without loading a source leaves the kaleidoscope without a picture, which
    // is what the NothingToSave case needs.
    if (c.withPicture)
        LoadSourceAndOpen();
    else
        OpenWindow();
    const std::string text = c.name(folder);
    SetNameBoxText(text);
    std::vector<std::filesystem::path> before;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        before.push_back(entry.path());

    Doc().loadSaveWindow->saveButton->click();

    FinishFileJobs();

    ExpectOneFailureShownHere(c.shown, text);
    std::vector<std::filesystem::path> after;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        after.push_back(entry.path());
    // Compares the paths in the folder, so a partly written target or a leftover temporary file
    // would show up as an extra entry.
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailure,
    ::testing::Values(
        FailedSave { "NothingToSave", false, [](const std::string& f) { return f + "/result.bmp"; },
            "There is no kaleidoscope picture to save." },
        FailedSave { "EmptyName", true, [](const std::string&) { return std::string(); },
            "No file name was given." },
        FailedSave { "MissingFolder", true,
            [](const std::string& f) { return f + "/no/such/folder/result.bmp"; },
            "Cannot save file {}: its folder does not exist." }),
    [](const ::testing::TestParamInfo<FailedSave>& param) { return param.param.label; });

// "Return to Main" and the close box: the main window is shown first, then
// this one hides; the flag, the status and the kaleidoscope stay as they were.
class ReturnToMain : public LoadSaveWindowTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ReturnToMain, ShowsTheMainWindowAndKeepsTheKaleidoscope)
{
    LoadSourceAndOpen();
    // Set to a known text, so that the check at the end shows that neither way of leaving writes
    // the status.
    Doc().loadSaveWindow->statusLabel->setText("Idle!!");
    const std::vector<std::uint32_t> kaleidoscope
        = PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap());
    bool loadSaveVisibleAtShow = false;
    {
        const AtShow watch([&] { loadSaveVisibleAtShow = Doc().loadSaveWindow->isVisible(); });
        // True stands for the close box and false for the button. Closing must take the same path
        // as the button and not merely hide the window, or no window would be left.
        if (GetParam())
            Doc().loadSaveWindow->close();
        else
            Doc().loadSaveWindow->returnButton->click();
    }

    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(loadSaveVisibleAtShow);
    EXPECT_TRUE(OnlyMainShown());
    EXPECT_FALSE(Doc().state.mainWindow->newSourceLoaded);
    EXPECT_EQ(
        PixelsOf(Doc().state.mainWindow->kaleidoscopeImage->Picture().Bitmap()), kaleidoscope);
    EXPECT_EQ(StatusText(), "Idle!!");
    EXPECT_TRUE(Doc().state.mainWindow->wedgeTimer->isActive());
}

INSTANTIATE_TEST_SUITE_P(Ways, ReturnToMain, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& param) {
        return param.param ? "CloseBox" : "ReturnButton";
    });

// The window's states after each action, as one table: which window is
// shown, the new-source flag, and the status text ("" = unchanged).
TEST_F(LoadSaveWindowTest, EveryActionLeavesExactlyOneWindowInTheStateOfTheTable)
{
    // The rows run one after the other on the same windows, so each starts from what the one
    // before left. "File chosen", for example, needs the folder that "Folder chosen" opened.
    // Moving a row can change what later rows must expect.
    struct Row
    {
        const char* action;
        std::function<void(LoadSaveWindowTest&)> run;
        bool loadSaveShown;
        const char* status;
        int messageCount;
    };
    // Builds a row's action for a given file. The name is captured by value, because the parameter
    // is gone by the time the row runs.
    const auto load = [](const std::string& name) {
        return [name](LoadSaveWindowTest& t) {
            SetNameBoxText(t.folder + "/" + name);
            Doc().loadSaveWindow->loadButton->click();
            FinishFileJobs();
        };
    };
    const auto save = [](const std::string& name) {
        return [name](LoadSaveWindowTest& t) {
            // An empty name is passed on as it is. With the folder put in front it would name the
            // folder itself and test another failure.
            SetNameBoxText(name.empty() ? "" : t.folder + "/" + name);
            Doc().loadSaveWindow->saveButton->click();
            FinishFileJobs();
        };
    };
    const Row rows[] = {
        { "Load/Save chosen", [](LoadSaveWindowTest& t) { t.OpenWindow(); }, true, "", 0 },
        { "Load succeeds", load("a.bmp"), false, "Idle!!", 0 },
        { "Load/Save chosen again", [](LoadSaveWindowTest& t) { t.OpenWindow(); }, true, "", 0 },
        { "Load fails", load("missing.bmp"), true, "Working!!", 1 },
        { "Drive chosen",
            [](LoadSaveWindowTest&) { Dispatch([] { Doc().loadSaveWindow->onDriveChanged(); }); },
            true, "", 0 },
        { "Folder chosen",
            [](LoadSaveWindowTest& t) { Doc().loadSaveWindow->openFolder(t.folder); }, true, "",
            0 },
        { "File chosen", [](LoadSaveWindowTest&) { ChooseFile(0); }, true, "", 0 },
        { "Save succeeds", save("out.bmp"), true, "Idle!!", 0 },
        { "Save fails", save(""), true, "Working!!", 1 },
        { "Return to Main",
            [](LoadSaveWindowTest&) { Doc().loadSaveWindow->returnButton->click(); }, false, "",
            0 },
        { "Load/Save chosen once more", [](LoadSaveWindowTest& t) { t.OpenWindow(); }, true, "",
            0 },
        { "Close box", [](LoadSaveWindowTest&) { Doc().loadSaveWindow->close(); }, false, "", 0 },
    };
    WriteTestBmp(Path("a.bmp"), 12, 9, 6);
    // Gives the first row a shown main window to hide, so the check for exactly one window means
    // something from the start.
    Doc().state.mainWindow->showInFront();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        const std::string statusBefore = StatusText();
        const std::size_t messagesBefore = messages.size();
        row.run(*this);
        EXPECT_EQ(Doc().loadSaveWindow->isVisible(), row.loadSaveShown);
        // The two visibilities must differ, which rules out both windows being shown as well as
        // both being hidden.
        EXPECT_NE(Doc().state.mainWindow->isVisible(), Doc().loadSaveWindow->isVisible())
            << "exactly one window is shown";
        EXPECT_FALSE(Doc().state.mainWindow->newSourceLoaded);
        // An empty status means unchanged. "Load fails" leaves "Working!!", so the three rows
        // after it, drive, folder and file chosen, must still show that text, until "Save
        // succeeds" brings "Idle!!".
        EXPECT_EQ(StatusText(), *row.status ? row.status : statusBefore);
        EXPECT_EQ(messages.size() - messagesBefore, std::size_t(row.messageCount));
        if (row.loadSaveShown) {
            // Checked after each row that leaves Load/Save shown, failed actions included: the
            // stop flag stays set and the timer idle for as long as the main window is hidden.
            EXPECT_EQ(Doc().state.stopFlag, 1);
            EXPECT_FALSE(Doc().state.mainWindow->wedgeTimer->isActive());
        }
    }
}

} // namespace
