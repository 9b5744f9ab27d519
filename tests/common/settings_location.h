#pragma once

// Every test program keeps its settings in a file of its own in a new
// temporary folder, named before any test runs, and starts every test with
// none: no test reads or changes the user's settings, or another test's.

#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zentriscal::test {

class EmptySettingsForEveryTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ReopenSettings();
        ClearSettings();
        SaveSettings();
    }
};

// The temporary folder that holds the settings file, removed when the test
// program ends. A death test's child, which may end through exit() and run
// this destructor too, leaves the folder to the process that made it.
class OwnSettingsFolder
{
public:
    OwnSettingsFolder()
        : folder_((std::filesystem::temp_directory_path() / "zentriscal-settings-XXXXXX").string())
        , owner_(getpid())
    {
        if (!mkdtemp(folder_.data()))
            std::abort();
        const std::string file = folder_ + "/zentriscal.conf";
        setenv("ZENTRISCAL_SETTINGS", file.c_str(), 1);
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
    pid_t owner_;
};

} // namespace zentriscal::test
