#pragma once

// Every test program keeps its settings in a file of its own in a new
// temporary folder, named before any test runs, and starts every test with
// none: no test reads or changes the user's settings, or another test's.

#include "common/window_system.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zentriscal::test {

class EmptySettingsForEveryTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // The application object holds the settings file.
        StartWindowSystem();
        ReopenSettings();
        ClearSettings();
        SaveSettings();
    }
};

// The temporary folder that holds the settings file, removed when the test
// program ends. A death test's child (started again from the program, or
// forked) inherits the folder through the environment and leaves it to the
// process that made it: the child may end without running destructors.
class OwnSettingsFolder
{
public:
    OwnSettingsFolder()
    {
        static constexpr char kInherited[] = "ZENTRISCAL_TEST_SETTINGS_FOLDER";
        const char* inherited = std::getenv(kInherited);
        std::error_code missing;
        if (inherited && std::filesystem::is_directory(inherited, missing)) {
            folder_ = inherited;
        } else {
            folder_
                = (std::filesystem::temp_directory_path() / "zentriscal-settings-XXXXXX").string();
            if (!mkdtemp(folder_.data()))
                std::abort();
            owner_ = getpid();
            setenv(kInherited, folder_.c_str(), 1);
        }
        const std::string file = folder_ + "/zentriscal.conf";
        setenv("ZENTRISCAL_SETTINGS", file.c_str(), 1);
        // Qt makes a runtime folder in TMPDIR when the desktop names none:
        // here it goes with the settings.
        if (!std::getenv("XDG_RUNTIME_DIR")) {
            const std::string runtime = folder_ + "/runtime";
            ::mkdir(runtime.c_str(), 0700);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
        ::testing::UnitTest::GetInstance()->listeners().Append(new EmptySettingsForEveryTest);
    }
    ~OwnSettingsFolder()
    {
        if (getpid() != owner_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    OwnSettingsFolder(const OwnSettingsFolder&) = delete;
    OwnSettingsFolder& operator=(const OwnSettingsFolder&) = delete;

private:
    std::string folder_;
    pid_t owner_ = -1; // the process that made the folder
};

} // namespace zentriscal::test
