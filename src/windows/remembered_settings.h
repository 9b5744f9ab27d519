#pragma once

namespace zentriscal {

class MainWindow;

// What Zentriscal remembers from one run to the next: the folder and the
// recent files of the File menu, the facet count, Live, whether new
// pictures are fitted or shown at actual size, and the main window's bounds
// and whether it is maximized. A value that is missing or out of range keeps
// its default.
void RestoreSettings(MainWindow& form);
void RememberSettings(const MainWindow& form);

} // namespace zentriscal
