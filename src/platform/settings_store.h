#pragma once

#include <memory>
#include <string>
#include <vector>

class QSettings;

namespace zentriscal {

// The settings file, opened at its first use: the file ZENTRISCAL_SETTINGS
// names, or the user's own. The application object holds the one the
// program reads and writes (App().Settings()); the functions below use it.
class SettingsStore
{
public:
    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    ~SettingsStore();

    QSettings& File();
    // Reads the file afresh at the next use.
    void Reopen();

private:
    std::unique_ptr<QSettings> file_;
};

// The program's remembered settings, kept where the desktop keeps them
// (QSettings: ~/.config/zentriscal/zentriscal.conf on Linux), or in the file
// that the environment variable ZENTRISCAL_SETTINGS names (tests use their
// own). A settings file that cannot be read, or is damaged, counts as empty:
// every value then has its fallback, and the next write starts it afresh.
// Values of the wrong kind give their fallback too.

std::string SettingText(const std::string& key, const std::string& fallback);
int SettingNumber(const std::string& key, int fallback);
bool SettingFlag(const std::string& key, bool fallback);
std::vector<std::string> SettingList(const std::string& key);

void SetSettingText(const std::string& key, const std::string& value);
void SetSettingNumber(const std::string& key, int value);
void SetSettingFlag(const std::string& key, bool value);
void SetSettingList(const std::string& key, const std::vector<std::string>& values);

// Forgets every setting (a clean start).
void ClearSettings();
// Writes what changed to the file now.
void SaveSettings();
// Reads the file afresh at the next use (tests, which change it beneath).
void ReopenSettings();

} // namespace zentriscal
