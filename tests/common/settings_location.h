#pragma once

// Every test program keeps its settings in a file of its own in a new
// temporary folder, named before any test runs, and starts every test with
// none: no test reads or changes the user's settings, or another test's.

#include "settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zentriscal::testing {

class EmptySettingsForEveryTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ReopenSettings();
        ClearSettings();
        SaveSettings();
    }
};

// The settings file's name, set as the program's settings location.
inline std::string UseOwnSettingsLocation()
{
    std::string folder
        = (std::filesystem::temp_directory_path() / "zentriscal-settings-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        std::abort();
    const std::string file = folder + "/zentriscal.conf";
    setenv("ZENTRISCAL_SETTINGS", file.c_str(), 1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptySettingsForEveryTest);
    return file;
}

} // namespace zentriscal::testing
