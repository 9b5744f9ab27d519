#pragma once

// What the tests of zentriscal-render share: the built tool, a folder of its
// own for every test, and pictures saved as files.

#include "common/tool_run.h"
#include "graphics/image.h"
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zentriscal::test {

inline const char* const kRenderTool = ZENTRISCAL_BINARY_DIR "/tools/zentriscal-render";

inline test::ToolRun RunRenderTool(const std::vector<std::string>& arguments,
    const std::filesystem::path& folder, const test::ToolRunOptions& options = {})
{
    return test::RunTool(kRenderTool, arguments, folder, options);
}

// A name in single quotes, as a word of RunShell's command line (the tests'
// own file names hold no quote).
inline std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Runs a shell command line, for pipes between two programs.
inline int RunShell(const std::string& command)
{
    std::vector<std::string> words { "/bin/sh", "-c", command };
    std::vector<char*> argv = test::ArgumentVector(words);
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A float as the shortest text that reads back as the same float.
inline std::string FloatText(float value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

inline void SaveBitmap(const Image& bitmap, const std::filesystem::path& path)
{
    HeldPicture picture;
    picture.SetBitmap(std::make_unique<Image>(bitmap));
    picture.SaveToFile(path.string());
}

// A folder of its own for every test, removed with what is in it.
class BatchRenderFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        for (char& c : name)
            if (c == '/')
                c = '-';
        folder = std::filesystem::temp_directory_path()
            / ("zentriscal-batch-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string File(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
};

} // namespace zentriscal::test
