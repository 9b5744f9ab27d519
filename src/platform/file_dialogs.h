#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zentriscal {

// What a file dialog asks: a file to open or a name to save under, starting
// in folder (with name filled in, when given), listing the files whose
// extensions are among extensions (in any letter case; each also on its own,
// and all files).
struct FileQuestion
{
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::string folder;
    std::string name;
    std::vector<std::string> extensions;
};

// Asks with the desktop's own file dialog (Qt's where the desktop has none),
// centred on parent; the full name of the file chosen, or nothing when the
// dialog was cancelled. A Save dialog asks itself before a file is replaced.
// App().OnAskFileName answers instead when set (tests).
std::optional<std::string> AskFileName(QWidget* parent, const FileQuestion& question);

// The dialog's list of filters: "Pictures (*.bmp *.BMP ...)", one a format,
// "All files (*)".
std::string FileFilters(const std::vector<std::string>& extensions);

} // namespace zentriscal
