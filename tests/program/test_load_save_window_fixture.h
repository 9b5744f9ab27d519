#pragma once

// A fresh main window and Load/Save window per test, a temporary folder to
// read and write picture files in, and a record of every failure the
// standard display was asked to show and of every question asked.

#include "common/bmp_builder.h"
#include "common/file_contents.h"
#include "file_jobs_wait.h"
#include "graphics/exceptions.h"
#include "graphics/image.h"
#include "graphics/picture_formats.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "windows/document.h"
#include "windows/folder_browsing.h"
#include "windows/load_save_window.h"
#include "windows/main_window.h"
#include "windows/shared_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zentriscal::test {

// Writes a 24-bit bottom-up BMP of width x height whose pixel (x, y) is
// PatternColour(x, y, seed). Written here, not by the program's codec, so
// that the window's tests do not take their pictures from the code they test.
inline std::uint32_t PatternColour(int x, int y, unsigned seed)
{
    const unsigned r = (x * 37u + seed * 101u) & 0xFF;
    const unsigned g = (y * 59u + seed * 7u) & 0xFF;
    const unsigned b = (x * 13u + y * 29u + seed) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

inline void WriteTestBmp(const std::string& path, int width, int height, unsigned seed)
{
    const test::Bytes file
        = test::Bmp24(width, height, [seed](int x, int y) { return PatternColour(x, y, seed); });
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

inline void WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadWholeFile(const std::string& path)
{
    return FileContents(path);
}

// Whether the bitmap holds the pattern that WriteTestBmp wrote.
inline ::testing::AssertionResult HoldsPattern(
    const Image* bitmap, int width, int height, unsigned seed)
{
    if (!bitmap)
        return ::testing::AssertionFailure() << "no bitmap";
    if (bitmap->Width() != width || bitmap->Height() != height)
        return ::testing::AssertionFailure()
            << "size " << bitmap->Width() << "x" << bitmap->Height() << ", expected " << width
            << "x" << height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((bitmap->ScanLine(y)[x] & 0xFFFFFF) != PatternColour(x, y, seed))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

// The low 24 bits of every pixel, row after row; empty for no bitmap.
inline std::vector<std::uint32_t> PixelsOf(const Image* bitmap)
{
    std::vector<std::uint32_t> pixels;
    if (!bitmap)
        return pixels;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x)
            pixels.push_back(bitmap->ScanLine(y)[x] & 0xFFFFFF);
    return pixels;
}

// The name box's text, and setting it as the user types it.
inline std::string NameBoxText()
{
    return Doc().loadSaveWindow->fileNameBox->text().toStdString();
}
inline void SetNameBoxText(const std::string& text)
{
    Doc().loadSaveWindow->fileNameBox->setText(QString::fromStdString(text));
}

inline std::string StatusText()
{
    return Doc().loadSaveWindow->statusLabel->text().toStdString();
}

// The user chooses the file in this row of the file list (-1: none), as a
// click on it or the arrow keys choose it.
inline void ChooseFile(int row)
{
    Doc().loadSaveWindow->fileList->setCurrentRow(row);
    Dispatch([] { Doc().loadSaveWindow->onFileClicked(); });
}

class LoadSaveWindowTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        std::error_code error;
        startFolder_ = std::filesystem::current_path(error);
        std::string pattern
            = (std::filesystem::temp_directory_path() / "zentriscal-loadsave-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;

        StartApplication();
        NewDocument();
        App().OnException
            = [this](const Exception& failure) { messages.push_back(failure.Message); };
        App().OnQuestion = [this](const std::string& question) {
            questions.push_back(question);
            return replace;
        };
        Doc().state.mainWindow = new MainWindow;
        Doc().loadSaveWindow = new LoadSaveWindow;
    }

    void TearDown() override
    {
        // A file job left running would finish inside the next test.
        EXPECT_TRUE(FinishFileJobs());
        // The windows live on, like the program's: silence them.
        Doc().state.mainWindow->wedgeTimer->stop();
        Doc().state.mainWindow->hide();
        Doc().loadSaveWindow->hide();
        App().OnException = nullptr;
        App().OnQuestion = nullptr;
        std::error_code error;
        std::filesystem::current_path(startFolder_, error);
        std::filesystem::permissions(
            folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(folder, error);
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

    // The Load/Save command, as the menu runs it.
    void OpenWindow()
    {
        Dispatch([] { Doc().state.mainWindow->onLoadSaveClicked(); });
    }

    // A loaded source picture and a different kaleidoscope picture, with the
    // Load/Save window shown.
    void LoadSourceAndOpen(unsigned seed = 1)
    {
        WriteTestBmp(Path("start.bmp"), 30, 20, seed);
        OpenWindow();
        SetNameBoxText(Path("start.bmp"));
        Doc().loadSaveWindow->loadButton->click();
        FinishFileJobs();
        ASSERT_TRUE(messages.empty());
        // The kaleidoscope picture differs from the source from here on.
        Doc().state.mainWindow->kaleidoscopeImage->PictureCanvas().Pixels[3][4] = 0x123456;
        OpenWindow();
    }

    bool OnlyLoadSaveShown() const
    {
        return Doc().loadSaveWindow->isVisible() && !Doc().state.mainWindow->isVisible();
    }
    bool OnlyMainShown() const
    {
        return Doc().state.mainWindow->isVisible() && !Doc().loadSaveWindow->isVisible();
    }

    // After a Load or Save that failed: exactly one message, the shown text
    // with the name in place of "{}", and this window still up, its status
    // text as the failure left it.
    void ExpectOneFailureShownHere(std::string shown, const std::string& name) const
    {
        if (const auto at = shown.find("{}"); at != std::string::npos)
            shown.replace(at, 2, name);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(DisplayedMessage(messages.front()), shown);
        EXPECT_EQ(StatusText(), "Working!!");
        EXPECT_TRUE(OnlyLoadSaveShown());
    }

    std::string folder;
    std::vector<std::string> messages;
    // The questions asked, and the answer each gets (Yes: replace the file).
    std::vector<std::string> questions;
    bool replace = false;

private:
    std::filesystem::path startFolder_;
};

} // namespace zentriscal::test
