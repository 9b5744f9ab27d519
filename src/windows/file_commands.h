#pragma once

#include "graphics/picture_formats.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zentriscal {

class MainWindow;

// What the File menu remembers: the folder its dialogs start in, the
// pictures opened last (newest first), the name the kaleidoscope was last
// saved under, the name the title shows, and how pictures are saved
// (Lossless WebP).
struct FileHistory
{
    static constexpr std::size_t kMostRecent = 10;
    std::string folder;
    std::vector<std::string> recent;
    std::string savedName;
    std::string titleName;
    EncodeOptions encoding;
};

// The File menu's commands (main_commands.h).
void OpenChosen(MainWindow& form);
void SaveChosen(MainWindow& form);
void SaveAsChosen(MainWindow& form);
void SaveTileCellChosen(MainWindow& form);
void LosslessWebpChosen(MainWindow& form);
// Opens the recent file at index in Open Recent (newest first).
void OpenRecentFile(std::size_t index);

// A picture file was opened: it heads the recent files, its folder is the
// one the dialogs start in next, and the title names it.
void NotePictureOpened(const std::string& fileName);

// Writes the kaleidoscope picture under fileName, as the Load/Save window's
// Save writes it; the title names it and Save writes there again.
void SaveKaleidoscopeAs(const std::string& fileName);

// The window's title: "name.png — Zentriscal" after a picture was opened or
// saved, plain "Zentriscal" before.
std::string WindowTitle(const std::string& fileName);
void UpdateTitle(MainWindow& form);

// Shows the recent files in Open Recent.
void ShowRecentFiles(MainWindow& form);

} // namespace zentriscal
