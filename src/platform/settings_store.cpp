/*
 * Reads and writes the program's settings through one QSettings object in INI format, opened when
 * first needed. The free functions reach it through App(), so the application object must exist
 * before they are used; ReopenSettings alone checks for that. Reads fall back when a value is
 * missing or of the wrong kind. Writes change the object in memory, and SaveSettings puts them in
 * the file at once.
 */
#include "settings_store.h"

#include "application.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdlib>
#include <memory>

namespace zentriscal {

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

QSettings& SettingsStore::File()
{
    std::unique_ptr<QSettings>& settings = file_;
    if (!settings) {
        const char* path = std::getenv("ZENTRISCAL_SETTINGS");
        // A variable that is set but empty counts as unset and leads to the user's own file.
        if (path && *path)
            settings
                = std::make_unique<QSettings>(QString::fromLocal8Bit(path), QSettings::IniFormat);
        else
            settings = std::make_unique<QSettings>(
                QSettings::IniFormat, QSettings::UserScope, "zentriscal", "zentriscal");
        // A damaged file is no settings at all, never half of them.
        if (settings->status() != QSettings::NoError)
            settings->clear();
    }
    return *settings;
}

void SettingsStore::Reopen()
{
    // Destroying the QSettings writes out its unsaved changes first; the next call of File opens a
    // new one.
    file_.reset();
}

namespace {

QSettings& Settings()
{
    return App().Settings().File();
}

QVariant Value(const std::string& key)
{
    return Settings().value(QString::fromStdString(key));
}

} // namespace

std::string SettingText(const std::string& key, const std::string& fallback)
{
    const QVariant value = Value(key);
    // A missing key gives an invalid variant, which is not a string either and so takes the
    // fallback; a stored empty string is returned as it is.
    return value.typeId() == QMetaType::QString ? value.toString().toStdString() : fallback;
}

int SettingNumber(const std::string& key, int fallback)
{
    bool ok = false;
    // An INI file gives numbers back as text, so this converts instead of testing the type: "12"
    // gives 12, while "abc" or a missing key clears ok.
    const int number = Value(key).toInt(&ok);
    return ok ? number : fallback;
}

bool SettingFlag(const std::string& key, bool fallback)
{
    // A flag set in this run is a bool and one read from the file is text; toString makes both
    // "true" or "false". Other spellings, such as "1", give the fallback.
    const QString text = Value(key).toString();
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return fallback;
}

std::vector<std::string> SettingList(const std::string& key)
{
    const QVariant value = Value(key);
    std::vector<std::string> values;
    // A list of one item comes back from an INI file as a plain string, so a non-empty string is
    // taken as a list of one. An empty string or a missing key gives an empty list.
    if (value.typeId() == QMetaType::QStringList)
        for (const QString& item : value.toStringList())
            values.push_back(item.toStdString());
    else if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        values.push_back(value.toString().toStdString());
    return values;
}

void SetSettingText(const std::string& key, const std::string& value)
{
    Settings().setValue(QString::fromStdString(key), QString::fromStdString(value));
}

void SetSettingNumber(const std::string& key, int value)
{
    Settings().setValue(QString::fromStdString(key), value);
}

void SetSettingFlag(const std::string& key, bool value)
{
    Settings().setValue(QString::fromStdString(key), value);
}

void SetSettingList(const std::string& key, const std::vector<std::string>& values)
{
    QStringList list;
    for (const std::string& value : values)
        list.append(QString::fromStdString(value));
    Settings().setValue(QString::fromStdString(key), list);
}

void ClearSettings()
{
    Settings().clear();
}

void SaveSettings()
{
    Settings().sync();
}

void ReopenSettings()
{
    // Before the application object there is no file open yet.
    if (QCoreApplication::instance())
        App().Settings().Reopen();
}

} // namespace zentriscal
