// The monkey: thousands of random commands (the View menu's among them),
// facet choices, presses, moves, releases, timer ticks, files dropped on the
// main window and Load/Save round trips on the window-less program (Qt's
// offscreen platform), many of them arriving inside the message pump of a
// running render or of Load/Save. Questions ("Replace <name>?") get a random
// answer. After every step:
//   - exactly one of the two windows is visible, and exactly one of the
//     main window's two pictures;
//   - every failure that reached the standard display is one that a person
//     could have caused with the file name in the edit box or the file
//     dropped (the program's documented load and save messages for the names
//     fed in);
//   - a question is asked only before replacing a file that exists, and
//     names it as the edit box does;
//   - the shared variables hold values that their writers can give them.
// Built with the sanitizers, any memory error or undefined behaviour ends the
// run with a report.
//
// ZENTRISCAL_MONKEY_SEED sets the seed (default 1), ZENTRISCAL_MONKEY_STEPS
// the number of steps (default 20000). The seed reproduces the sequence of
// actions; the ticks of the program's own timer follow the clock and may fall
// between them differently.

#include "common/bmp_builder.h"
#include "common/drag_and_drop.h"
#include "common/window_system.h"
#include "graphics/exceptions.h"
#include "imageio/picture_io.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "windows/document.h"
#include "windows/load_save_window.h"
#include "windows/main_view.h"
#include "windows/main_window.h"
#include "windows/picture_file_jobs.h"
#include "windows/shared_state.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;
using namespace zentriscal;
using namespace zentriscal::test;

namespace {

std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// A 24-bit bottom-up BMP of the given size with a pattern that differs from
// pixel to pixel.
std::vector<unsigned char> BmpBytes(int width, int height, unsigned salt)
{
    return zentriscal::test::Bmp24(width, height, [salt](int x, int y) {
        const std::uint32_t blue = (x * 37u + salt) & 0xFF;
        const std::uint32_t green = (y * 53u + salt * 3) & 0xFF;
        const std::uint32_t red = ((unsigned(x) ^ unsigned(y)) * 11u + salt * 7) & 0xFF;
        return (red << 16) | (green << 8) | blue;
    });
}

std::vector<unsigned char> FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The last actions, for the report of a failure (and of a sanitizer's death,
// which may come after static destruction: the list is never destroyed).
std::deque<std::string>& recentActions = *new std::deque<std::string>;
std::uint64_t currentSeed = 0;
long currentStep = 0;

void PrintRecentActions()
{
    std::fprintf(stderr,
        "monkey: seed %llu (ZENTRISCAL_MONKEY_SEED=%llu), step %ld; last actions:\n",
        static_cast<unsigned long long>(currentSeed), static_cast<unsigned long long>(currentSeed),
        currentStep);
    for (const std::string& action : recentActions)
        std::fprintf(stderr, "  %s\n", action.c_str());
    std::fflush(stderr);
}

class Monkey
{
public:
    Monkey(std::uint64_t seed, fs::path folder)
        : random_(seed)
        , folder_(std::move(folder))
    { }

    void MakeFiles();
    void Start();
    // One random step at the top level; returns false (with a message in
    // failure) when a check fails.
    bool Step(std::string& failure);
    // How often each kind of action ran, for the closing summary.
    std::map<std::string, long> counts;

private:
    enum class Where { TopLevel, DuringRender };

    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool Chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
    void Log(std::string action);

    void RandomAction(Where where);
    void MainWindowAction(Where where);
    void LoadSaveWindowAction();
    void Mouse();
    void DropFile();
    static void WaitForFileJobs();
    // Gives the name the content it holds each time it is used.
    void PrepareName(const std::string& name);
    void ChooseMenu(QAction* item);
    void Click(QPushButton* button);
    void Render(Where where);
    void CloseMainWindow();
    void PumpHook();

    std::string Check();

    std::mt19937_64 random_;
    fs::path folder_;
    std::vector<std::string> names_;
    std::map<std::string, std::set<std::string>> allowedByName_;
    // What a name holds each time it is typed (absent: no such file), so
    // that a save over a damaged file does not mend it for good.
    std::map<std::string, std::optional<std::vector<unsigned char>>> contentByName_;
    std::vector<std::string> unexpected_;
    // The files dropped: a drop's handler runs from the message loop, maybe
    // after later drops, and its failure names its file, not the edit box.
    std::set<std::string> dropped_;
    // The names in the edit box when the Save presses now running began:
    // Save writes, and fails on, the name it was pressed with, whatever the
    // box shows after its pump; a failure of its handler is shown while it
    // runs.
    std::vector<std::string> savesRunning_;
    // The name in the edit box when a button was last pressed: Save writes
    // the name it was pressed with, whatever is typed during its pump.
    std::string nameAtPress_;
    // The hook's own depth: it does not act inside itself.
    int hookDepth_ = 0;
    QTimer pumpHook_;
};

void Monkey::Log(std::string action)
{
    // Counted by kind: mouse actions without their position, typing without
    // the name typed.
    std::string kind = action;
    if (kind.rfind("type ", 0) == 0)
        kind = "type a file name";
    else if (kind.rfind("drop ", 0) == 0)
        kind = "drop a file on the main window";
    else if (kind.rfind("  -> asked", 0) == 0)
        kind = "answer a question";
    else if (kind.find("in the file list") != std::string::npos)
        kind = kind.substr(0, kind.find(' ')) + " a file in the file list";
    else if (kind.find(" at client") != std::string::npos)
        kind = kind.substr(0, kind.find(" at client"));
    else if (kind.rfind("inside a pump", 0) == 0 || kind.rfind("post ", 0) == 0)
        kind.clear();
    if (!kind.empty())
        ++counts[kind];
    recentActions.push_back(std::move(action));
    if (recentActions.size() > 60)
        recentActions.pop_front();
}

void Monkey::MakeFiles()
{
    // The picture formats the program knows from its start-up.
    RegisterQtPictureFormats();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The file list names files by the folder's real path.
    folder_ = fs::canonical(folder_);
    auto add = [&](const std::string& name, std::set<std::string> allowed) {
        names_.push_back(name);
        allowedByName_[name] = std::move(allowed);
    };
    // Pictures that load; saving over them writes a picture that loads too.
    const std::array<std::array<int, 2>, 5> sizes { { { 1, 1 }, { 17, 9 }, { 40, 30 }, { 64, 48 },
        { 90, 31 } } };
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const fs::path path = folder_ / ("picture" + std::to_string(i) + ".bmp");
        WriteFile(path, BmpBytes(sizes[i][0], sizes[i][1], static_cast<unsigned>(i * 29)));
        add(path.string(), {});
    }
    WriteFile(folder_ / "UPPER.BMP", BmpBytes(23, 19, 5));
    add((folder_ / "UPPER.BMP").string(), {});
    // Names the Save command creates: missing until the first save.
    add((folder_ / "saved.bmp").string(),
        { "Cannot open file " + (folder_ / "saved.bmp").string() + ": it does not exist" });
    for (const char* name : { "result.jpg", "result.png" })
        add((folder_ / name).string(),
            { "Cannot open file " + (folder_ / name).string() + ": it does not exist" });
    // Names that fail to load; a save over one writes a picture there.
    add("", { "No file name was given" });
    add("/nonexistent-zentriscal-folder/picture.bmp",
        { "Cannot open file /nonexistent-zentriscal-folder/picture.bmp: it does not exist",
            "Cannot save file /nonexistent-zentriscal-folder/picture.bmp: its folder does not "
            "exist" });
    add((folder_ / "missing.bmp").string(),
        { "Cannot open file " + (folder_ / "missing.bmp").string() + ": it does not exist" });
    contentByName_[(folder_ / "missing.bmp").string()] = std::nullopt;
    // Relative names are taken in the folder the file list shows, which is
    // the monkey's folder at start.
    add("missing-relative.bmp", { "Cannot open file missing-relative.bmp: it does not exist" });
    // A save under that name puts it into the file list, which shows it
    // until the list is read again, also once the file is gone: a click on
    // it names it in full.
    add((folder_ / "missing-relative.bmp").string(),
        { "Cannot open file " + (folder_ / "missing-relative.bmp").string()
            + ": it does not exist" });
    auto damaged
        = [&](const std::string& file, std::vector<unsigned char> bytes, std::string message) {
              const std::string name = (folder_ / file).string();
              WriteFile(name, bytes);
              add(name, { std::move(message) });
              contentByName_[name] = std::move(bytes);
          };
    const std::string notes = (folder_ / "notes.txt").string();
    WriteFile(notes, { 'n', 'o', 't', 'e', 's' });
    add(notes,
        { "Cannot open file " + notes + ": it is not a picture Zentriscal reads",
            "Cannot save file " + notes
                + ": the name must end in .bmp, .jpeg, .jpg, .png, .tif, .tiff or .webp" });
    const auto notAPicture = [&](const char* file) {
        return "Cannot open file " + (folder_ / file).string()
            + ": it is not a picture Zentriscal reads";
    };
    const auto cutShort = [&](const char* file) {
        return "Cannot open file " + (folder_ / file).string() + ": it is damaged or cut short";
    };
    damaged("noextension", BmpBytes(4, 4, 1), notAPicture("noextension"));
    const std::string text = "This is a text file, not a picture.\n";
    damaged(
        "text.bmp", std::vector<unsigned char>(text.begin(), text.end()), notAPicture("text.bmp"));
    std::vector<unsigned char> cut = BmpBytes(8, 8, 2);
    cut.resize(20);
    damaged("cut.bmp", cut, cutShort("cut.bmp"));
    std::vector<unsigned char> png;
    Image small(8, 8);
    EncodePicture(small, "png", [&](const std::uint8_t* data, std::size_t size) {
        png.insert(png.end(), data, data + size);
    });
    png.resize(png.size() / 2);
    damaged("cut.png", png, cutShort("cut.png"));
}

void Monkey::Start()
{
    StartApplication();
    NewDocument();
    App().SetTitle("Zentriscal");
    App().OnException = [this](const Exception& failure) {
        // Load reads the edit box after its pump and fails without pumping
        // again, so the name in it is the one that failed; Save fails on the
        // name it was pressed with.
        const std::string name = Doc().loadSaveWindow
            ? Doc().loadSaveWindow->fileNameBox->text().toStdString()
            : std::string();
        const auto allowedFor = [&](const std::string& named) {
            const auto allowed = allowedByName_.find(named);
            return allowed != allowedByName_.end() && allowed->second.count(failure.Message) > 0;
        };
        // A dropped file is read while the monkey goes on: opening or saving
        // another meanwhile is refused until it is read.
        const auto stillOpening = [&](const std::string& named) {
            return failure.Message
                == "Please wait: " + ShownFileName(named) + " is still being opened";
        };
        const bool expected = failure.Message == "There is no kaleidoscope picture to save"
            || allowedFor(name) || allowedFor(nameAtPress_)
            || std::any_of(dropped_.begin(), dropped_.end(), allowedFor)
            || std::any_of(dropped_.begin(), dropped_.end(), stillOpening)
            || (!savesRunning_.empty() && allowedFor(savesRunning_.back()));
        Log("  -> shown: \"" + failure.Message + "\"");
        if (!expected)
            unexpected_.push_back(
                "\"" + failure.Message + "\" with \"" + name + "\" in the edit box");
    };
    App().OnQuestion = [this](const std::string& question) {
        // Closing with a finished, unsaved kaleidoscope asks first: Quit.
        if (question == "The kaleidoscope has not been saved. Quit anyway?") {
            Log("  -> asked \"" + question + "\", answer Quit");
            return true;
        }
        const std::string name = Doc().loadSaveWindow->fileNameBox->text().toStdString();
        std::error_code error;
        if (question != "Replace " + name + "?" || !fs::exists(name, error)
            || fs::is_directory(name, error))
            unexpected_.push_back(
                "asked \"" + question + "\" with \"" + name + "\" in the edit box");
        const bool yes = Chance(0.5);
        Log("  -> asked \"" + question + "\", answer " + (yes ? "Yes" : "No"));
        return yes;
    };
    Doc().state.mainWindow = new MainWindow;
    Doc().loadSaveWindow = new LoadSaveWindow;
    Doc().state.mainWindow->showInFront();
    PumpMessages();

    // Pressed, then clicked: the window's handler runs between the two, its
    // connection being the first to the click.
    QPushButton* save = Doc().loadSaveWindow->saveButton;
    QObject::connect(save, &QPushButton::pressed, [this] {
        savesRunning_.push_back(Doc().loadSaveWindow->fileNameBox->text().toStdString());
    });
    QObject::connect(save, &QPushButton::clicked, [this] {
        if (!savesRunning_.empty())
            savesRunning_.pop_back();
    });

    // Fires on every pass of the message loop: while a render runs on the
    // workers it acts as a person would while the program works.
    pumpHook_.setInterval(0);
    QObject::connect(&pumpHook_, &QTimer::timeout, [this] { PumpHook(); });
    pumpHook_.start();
}

void Monkey::PumpHook()
{
    if (hookDepth_ > 0 || !RenderRunning(*Doc().state.mainWindow) || !Chance(0.4))
        return;
    ++hookDepth_;
    ++counts["action during a render"];
    Log("during a render:");
    RandomAction(Where::DuringRender);
    --hookDepth_;
}

void Monkey::ChooseMenu(QAction* item)
{
    Log("choose " + item->text().toStdString());
    // As a person chooses it: the action fires, the command runs from the
    // message loop.
    item->trigger();
    PumpMessages();
}

void Monkey::Click(QPushButton* button)
{
    Log("press \"" + button->text().toStdString() + "\"");
    nameAtPress_ = Doc().loadSaveWindow->fileNameBox->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    WaitForFileJobs();
}

// A person waits for the file to be read or written before the next step,
// so that a failure names what the edit box still holds.
void Monkey::WaitForFileJobs()
{
    if (!QTest::qWaitFor([] { return !PictureFileJobRunning(); }, 60000))
        ADD_FAILURE() << "a picture file was still being read or written after a minute";
}

void Monkey::Render(Where where)
{
    // Commands posted now run from the message loop while the render runs.
    if (where == Where::TopLevel && Chance(0.5)) {
        const int posted = 1 + Pick(4);
        Log("post " + std::to_string(posted) + " actions for the render's first moments");
        for (int i = 0; i < posted; ++i)
            QMetaObject::invokeMethod(
                qApp,
                [this] {
                    ++hookDepth_;
                    Log("posted action:");
                    RandomAction(Where::DuringRender);
                    --hookDepth_;
                },
                Qt::QueuedConnection);
    }
    ChooseMenu(Doc().state.mainWindow->kaleidoscopeAction);
}

void Monkey::Mouse()
{
    QWindow* window = Doc().state.mainWindow->windowHandle();
    if (!window)
        return;
    // Over the source picture, round its edges, or anywhere on the form.
    const int width = Doc().state.mainWindow->sourceImage->Width();
    const int height = Doc().state.mainWindow->sourceImage->Height();
    int x;
    int y;
    if (Chance(0.7)) {
        x = Doc().state.mainWindow->sourceImage->Left()
            + std::uniform_int_distribution<int>(-4, width + 4)(random_);
        y = Doc().state.mainWindow->sourceImage->Top()
            + std::uniform_int_distribution<int>(-4, height + 4)(random_);
    } else {
        x = Pick(std::max(1, Doc().state.mainWindow->ClientArea()->width()));
        y = Pick(std::max(1, Doc().state.mainWindow->ClientArea()->height()));
    }
    const QPoint at
        = Doc().state.mainWindow->ClientArea()->mapTo(Doc().state.mainWindow, QPoint(x, y));
    static constexpr std::array<Qt::MouseButton, 3> buttons { Qt::LeftButton, Qt::RightButton,
        Qt::MiddleButton };
    static constexpr std::array<const char*, 3> buttonNames { "left", "right", "middle" };
    const int button = Pick(3);
    const std::string where = " at client (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    switch (Pick(5)) {
    case 0:
        Log(std::string("press ") + buttonNames[button] + where);
        QTest::mousePress(window, buttons[button], {}, at);
        break;
    case 1:
        Log(std::string("release ") + buttonNames[button] + where);
        QTest::mouseRelease(window, buttons[button], {}, at);
        break;
    case 2:
        Log(std::string("click ") + buttonNames[button] + where);
        QTest::mouseClick(window, buttons[button], {}, at);
        break;
    default:
        Log("move" + where);
        QTest::mouseMove(window, at);
        break;
    }
}

void Monkey::PrepareName(const std::string& name)
{
    // A file the program may be reading is changed only when it must be,
    // and then once the read is over: nobody rewrites a picture while it
    // is being opened.
    const auto content = contentByName_.find(name);
    std::error_code error;
    const bool mustChange = content != contentByName_.end()
        && (content->second ? FileBytes(name) != *content->second : fs::exists(name, error));
    if (mustChange) {
        WaitForFileJobs();
        if (content->second)
            WriteFile(name, *content->second);
        else
            fs::remove(name);
    }
    if (name == "missing-relative.bmp")
        fs::remove(folder_ / name);
}

void Monkey::DropFile()
{
    // Only names with a folder: a file manager drops full names.
    std::vector<std::string> full;
    for (const std::string& name : names_)
        if (!name.empty() && name.front() == '/')
            full.push_back(name);
    const std::string& name = full[static_cast<std::size_t>(Pick(static_cast<int>(full.size())))];
    Log("drop \"" + name + "\" on the main window");
    PrepareName(name);
    dropped_.insert(name);
    const QPoint at
        = Doc().state.mainWindow->ClientArea()->mapTo(Doc().state.mainWindow, QPoint(20, 20));
    test::DragOnto(Doc().state.mainWindow, at, test::FileUrls({ name }));
}

void Monkey::MainWindowAction(Where where)
{
    MainWindow* f = Doc().state.mainWindow;
    const std::array<QAction*, 8> facetActions { f->facetAction(6), f->facetAction(8),
        f->facetAction(10), f->facetAction(12), f->facetAction(14), f->facetAction(16),
        f->facetAction(18), f->facetAction(20) };
    switch (Pick(17)) {
    case 14:
        ChooseMenu(f->liveAction);
        break;
    case 15: {
        const std::array<QAction*, 4> zoomItems { f->fitToWindowAction, f->actualSizeAction,
            f->zoomInAction, f->zoomOutAction };
        ChooseMenu(zoomItems[static_cast<std::size_t>(Pick(4))]);
        break;
    }
    case 16:
        ChooseMenu(Chance(0.5) ? f->fewerFacetsAction : f->moreFacetsAction);
        break;
    case 0:
        ChooseMenu(f->loadSaveAction);
        break;
    case 1:
    case 2:
        // A render chosen during another stops it and starts afresh.
        Render(where);
        break;
    case 3:
        ChooseMenu(facetActions[static_cast<std::size_t>(Pick(8))]);
        break;
    case 4:
        ChooseMenu(f->stopAction);
        break;
    case 5:
        ChooseMenu(f->showSourceAction);
        break;
    case 6:
        ChooseMenu(f->showKaleidAction);
        break;
    case 7:
        ChooseMenu(f->xfer2SourceAction);
        break;
    case 8:
        if (Chance(0.1))
            ChooseMenu(f->helpAction);
        else
            Mouse();
        break;
    case 9:
        Log("timer tick");
        Dispatch([] { Doc().state.mainWindow->onWedgeTimerTick(); });
        break;
    case 10:
        if (where == Where::TopLevel && Chance(0.05))
            CloseMainWindow();
        else
            Mouse();
        break;
    case 11:
        DropFile();
        break;
    default:
        Mouse();
        break;
    }
}

void Monkey::LoadSaveWindowAction()
{
    LoadSaveWindow* f = Doc().loadSaveWindow;
    switch (Pick(11)) {
    case 9:
    case 10: {
        // A file of the file list, clicked or double-clicked (which loads it).
        QListWidget* list = f->fileList;
        if (list->count() == 0)
            break;
        const int row = Pick(list->count());
        const QPoint at = list->visualItemRect(list->item(row)).center();
        if (Pick(2) == 0) {
            Log("click \"" + list->item(row)->text().toStdString() + "\" in the file list");
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            Log("double-click \"" + list->item(row)->text().toStdString() + "\" in the file list");
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            WaitForFileJobs();
        }
        break;
    }
    case 0:
    case 1:
    case 2: {
        const std::string& name
            = names_[static_cast<std::size_t>(Pick(static_cast<int>(names_.size())))];
        Log("type \"" + name + "\"");
        PrepareName(name);
        f->fileNameBox->setText(QString::fromStdString(name));
        break;
    }
    case 3:
    case 4:
        Click(f->loadButton);
        break;
    case 5:
    case 6:
        Click(f->saveButton);
        break;
    case 7:
        Click(f->returnButton);
        break;
    default:
        Log("close the Load/Save window");
        f->close();
        break;
    }
}

void Monkey::CloseMainWindow()
{
    Log("close the main window");
    const int before = App().Terminations();
    const bool closing = Doc().state.mainWindow->onClose();
    // Closing with nothing unsaved, or answered Quit, ends the message loop.
    if (App().Terminations() == before && closing)
        unexpected_.push_back("closing the main window did not end the program");
}

void Monkey::RandomAction(Where where)
{
    if (Chance(0.08)) {
        Log("pump messages");
        PumpMessages();
        return;
    }
    if (Doc().state.mainWindow->isVisible())
        MainWindowAction(where);
    else if (Doc().loadSaveWindow->isVisible())
        LoadSaveWindowAction();
}

std::string Monkey::Check()
{
    if (!unexpected_.empty())
        return "a failure no person could have caused reached the display: " + unexpected_.front();
    if (Doc().state.mainWindow->isVisible() == Doc().loadSaveWindow->isVisible())
        return std::string("windows visible: main ")
            + (Doc().state.mainWindow->isVisible() ? "yes" : "no") + ", Load/Save "
            + (Doc().loadSaveWindow->isVisible() ? "yes" : "no");
    if (Doc().state.mainWindow->sourceImage->Visible()
        == Doc().state.mainWindow->kaleidoscopeImage->Visible())
        return "the main window shows both pictures or neither";
    if (Doc().state.mainWindow->previewImage->Visible()
        && !(Doc().view.live && Doc().state.mainWindow->sourceImage->Visible()))
        return "the live preview shows outside the live source view";
    if (Doc().state.facetCount < 6 || Doc().state.facetCount > 20
        || Doc().state.facetCount % 2 != 0)
        return "facetCount is " + std::to_string(Doc().state.facetCount);
    if (!(Doc().state.rotation >= 0.0f && Doc().state.rotation <= 6.2828f))
        return "rotation is " + std::to_string(Doc().state.rotation);
    if (Doc().state.stopFlag != 0 && Doc().state.stopFlag != 1)
        return "stopFlag is " + std::to_string(Doc().state.stopFlag);
    if (!(Doc().state.heldButton == 0.0f || Doc().state.heldButton == 1.0f
            || Doc().state.heldButton == 2.0f))
        return "heldButton is " + std::to_string(Doc().state.heldButton);
    return {};
}

bool Monkey::Step(std::string& failure)
{
    const int before = App().Terminations();
    RandomAction(Where::TopLevel);
    // A click that reached File > Quit ends the program as closing does.
    if (App().Terminations() != before)
        Log("  -> the program's message loop ended");
    failure = Check();
    return failure.empty();
}

// The offscreen platform cannot raise windows and says so each time.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (message.contains("does not support raise()"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

#if defined(__SANITIZE_ADDRESS__)
void ReportOnSanitizerDeath()
{
    PrintRecentActions();
}
#endif

TEST(Monkey, RandomUseLeavesTheProgramSound)
{
    currentSeed = EnvironmentNumber("ZENTRISCAL_MONKEY_SEED", 1);
    const long steps = static_cast<long>(EnvironmentNumber("ZENTRISCAL_MONKEY_STEPS", 20000));
    std::printf(
        "monkey: seed %llu, %ld steps (set ZENTRISCAL_MONKEY_SEED / ZENTRISCAL_MONKEY_STEPS)\n",
        static_cast<unsigned long long>(currentSeed), steps);
    std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(ReportOnSanitizerDeath);
#endif

    const fs::path folder = fs::temp_directory_path()
        / ("zentriscal-monkey-" + std::to_string(currentSeed) + "-"
            + std::to_string(QCoreApplication::applicationPid()));
    qInstallMessageHandler(QuietOffscreenNotes);
    Monkey monkey(currentSeed, folder);
    monkey.MakeFiles();
    // The program starts in the monkey's folder: relative names, and the
    // file list's first folder, are there.
    fs::current_path(folder);
    monkey.Start();
    std::string failure = Doc().state.mainWindow->isVisible() && !Doc().loadSaveWindow->isVisible()
        ? ""
        : "the main window is not shown at start";
    for (currentStep = 1; failure.empty() && currentStep <= steps; ++currentStep)
        if (!monkey.Step(failure))
            break;
    if (!failure.empty()) {
        PrintRecentActions();
        ADD_FAILURE() << "monkey: seed " << currentSeed << ", step " << currentStep << ": "
                      << failure << "\nrerun with ZENTRISCAL_MONKEY_SEED=" << currentSeed;
    }
    std::printf("monkey: actions taken:\n");
    for (const auto& [kind, count] : monkey.counts)
        std::printf("  %-40s %ld\n", kind.c_str(), count);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
#if defined(__SANITIZE_ADDRESS__)
    // Reports at the end of the process (leaks) come after the run.
    __sanitizer_set_death_callback(nullptr);
#endif
}

} // namespace
