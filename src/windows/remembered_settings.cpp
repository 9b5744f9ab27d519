#include "remembered_settings.h"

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
    fileHistory = {};
    fileHistory.folder = SettingText("files/folder", shared.startDir);
    std::vector<std::string> recent = SettingList("files/recent");
    if (recent.size() > FileHistory::kMostRecent)
        recent.resize(FileHistory::kMostRecent);
    fileHistory.recent = recent;

    const int facets = SettingNumber("view/facets", kDefaultFacetCount);
    if (std::find(kFacetCounts.begin(), kFacetCounts.end(), facets) != kFacetCounts.end())
        shared.facetCount = facets;
    view.live = SettingFlag("view/live", false);
    view.smooth = SettingFlag("view/smooth", false);
    const std::string render = SettingText("view/render", "kaleidoscope");
    view.chosenRender = render == "fill" ? RenderKind::Fill
        : render == "tile"               ? RenderKind::Tile
                                         : RenderKind::Kaleidoscope;
    const int cell = SettingNumber("wedge/tileCell", 0);
    view.tileCell = cell >= kSmallestTileCell ? cell : 0;
    view.fitNewPictures = SettingText("view/zoom", "fit") != "actual";
    view.fitting = view.fitNewPictures;

    const int left = SettingNumber("window/left", form.Left());
    const int top = SettingNumber("window/top", form.Top());
    const int width = SettingNumber("window/width", form.Width());
    const int height = SettingNumber("window/height", form.Height());
    if (Sensible(width) && Sensible(height) && std::abs(left) <= kLargestSide
        && std::abs(top) <= kLargestSide)
        form.SetBounds(left, top, width, height);
    form.SetWindowState(SettingFlag("window/maximized", true) ? wsMaximized : wsNormal);
    ShowRecentFiles(form);
}

void RememberSettings(const MainWindow& form)
{
    SetSettingText("files/folder", fileHistory.folder);
    SetSettingList("files/recent", fileHistory.recent);
    SetSettingNumber("view/facets", shared.facetCount);
    SetSettingFlag("view/live", view.live);
    SetSettingFlag("view/smooth", view.smooth);
    SetSettingText("view/render",
        view.chosenRender == RenderKind::Fill       ? "fill"
            : view.chosenRender == RenderKind::Tile ? "tile"
                                                    : "kaleidoscope");
    SetSettingNumber("wedge/tileCell", view.tileCell);
    SetSettingText("view/zoom", view.fitNewPictures ? "fit" : "actual");
    SetSettingNumber("window/left", form.Left());
    SetSettingNumber("window/top", form.Top());
    SetSettingNumber("window/width", form.Width());
    SetSettingNumber("window/height", form.Height());
    SetSettingFlag("window/maximized", form.Maximized());
    SaveSettings();
}

} // namespace zentriscal
