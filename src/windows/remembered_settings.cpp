/*
 * Carries settings between the settings store and the running program, which keeps them in the
 * shared Doc() and the main window. Restoring checks much of what it reads, since stored values
 * may be out of range, and remembering writes the same keys back. The two functions must agree on
 * each key and on the words stored for the render and the zoom.
 */
#include "remembered_settings.h"

#include "document.h"
#include "engine/facet_counts.h"
#include "engine/tile_fold.h"
#include "file_commands.h"
#include "main_view.h"
#include "main_window.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cstdlib>

namespace zentriscal {

namespace {

// Window sizes outside these are no window anybody left behind.
constexpr int kSmallestSide = 100;
constexpr int kLargestSide = 100000;

bool Sensible(int length)
{
    return length >= kSmallestSide && length <= kLargestSide;
}

} // namespace

void RestoreSettings(MainWindow& form)
{
    // Clears the whole history first. The folder falls back on startDir, which must be set before
    // this runs.
    Doc().fileHistory = {};
    Doc().fileHistory.folder = SettingText("files/folder", Doc().state.startDir);
    std::vector<std::string> recent = SettingList("files/recent");
    // Cuts a longer list from its end, keeping the first entries.
    if (recent.size() > FileHistory::kMostRecent)
        recent.resize(FileHistory::kMostRecent);
    Doc().fileHistory.recent = recent;

    const int facets = SettingNumber("view/facets", kDefaultFacetCount);
    // A count not in kFacetCounts leaves the state's present count alone, rather than setting the
    // default.
    if (std::find(kFacetCounts.begin(), kFacetCounts.end(), facets) != kFacetCounts.end())
        Doc().state.facetCount = facets;
    Doc().view.live = SettingFlag("view/live", false);
    Doc().view.smooth = SettingFlag("view/smooth", false);
    const std::string render = SettingText("view/render", "kaleidoscope");
    // Any word other than "fill" or "tile" gives the kaleidoscope.
    Doc().view.chosenRender = render == "fill" ? RenderKind::Fill
        : render == "tile"                     ? RenderKind::Tile
                                               : RenderKind::Kaleidoscope;
    const int cell = SettingNumber("wedge/tileCell", 0);
    // A cell below the smallest becomes 0, the same as a missing entry.
    Doc().view.tileCell = cell >= kSmallestTileCell ? cell : 0;
    Doc().view.fitNewPictures = SettingText("view/zoom", "fit") != "actual";
    Doc().view.fitting = Doc().view.fitNewPictures;

    const QRect bounds = form.NormalBounds();
    const int left = SettingNumber("window/left", bounds.x());
    const int top = SettingNumber("window/top", bounds.y());
    const int width = SettingNumber("window/width", bounds.width());
    const int height = SettingNumber("window/height", bounds.height());
    // The four numbers are taken together or not at all: a width of 99 discards a good position
    // too. Left and top may be negative.
    if (Sensible(width) && Sensible(height) && std::abs(left) <= kLargestSide
        && std::abs(top) <= kLargestSide)
        form.SetNormalBounds(QRect(left, top, width, height));
    form.SetShownMaximized(SettingFlag("window/maximized", true));
    ShowRecentFiles(form);
}

void RememberSettings(const MainWindow& form)
{
    SetSettingText("files/folder", Doc().fileHistory.folder);
    SetSettingList("files/recent", Doc().fileHistory.recent);
    SetSettingNumber("view/facets", Doc().state.facetCount);
    SetSettingFlag("view/live", Doc().view.live);
    SetSettingFlag("view/smooth", Doc().view.smooth);
    SetSettingText("view/render",
        Doc().view.chosenRender == RenderKind::Fill       ? "fill"
            : Doc().view.chosenRender == RenderKind::Tile ? "tile"
                                                          : "kaleidoscope");
    SetSettingNumber("wedge/tileCell", Doc().view.tileCell);
    // Stores the choice for new pictures, not the present fitting, which restoring derives from
    // it.
    SetSettingText("view/zoom", Doc().view.fitNewPictures ? "fit" : "actual");
    const QRect bounds = form.NormalBounds();
    SetSettingNumber("window/left", bounds.x());
    SetSettingNumber("window/top", bounds.y());
    SetSettingNumber("window/width", bounds.width());
    SetSettingNumber("window/height", bounds.height());
    SetSettingFlag("window/maximized", form.Maximized());
    // Comes last, so that it follows every value set above.
    SaveSettings();
}

} // namespace zentriscal
