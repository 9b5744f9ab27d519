/*
 * Computes the bounds of the Load/Save controls from the client size alone: the width and height
 * beyond the design size are added to the design bounds, and a smaller window counts as the design
 * size.
 */
#include "load_save_layout.h"

#include <algorithm>

namespace zentriscal {

namespace {

PixelRect Bounds(int left, int top, int width, int height)
{
    return Rect(left, top, left + width, top + height);
}

} // namespace

LoadSaveLayout LoadSaveLayoutFor(int clientWidth, int clientHeight)
{
    const int wider = std::max(0, clientWidth - kLoadSaveDesignWidth);
    const int taller = std::max(0, clientHeight - kLoadSaveDesignHeight);
    // The file list takes the rounding remainder: at width 535, the extra 100 splits into 33 and
    // 67.
    const int folderExtra = wider / 3;
    const int fileExtra = wider - folderExtra;
    LoadSaveLayout layout;
    layout.drive = Bounds(24, 16, 89 + folderExtra, 19);
    layout.folders = Bounds(24, 48, 113 + folderExtra, 153 + taller);
    layout.files = Bounds(160 + folderExtra, 48, 113 + fileExtra, 153 + taller);
    layout.name = Bounds(24, 224 + taller, 225 + wider, 21);
    layout.load = Bounds(40, 280 + taller, 97, 49);
    layout.save = Bounds(168 + folderExtra, 280 + taller, 97, 49);
    layout.back = Bounds(312 + wider, 112, 81, 57);
    layout.statusLeft = 312 + wider;
    layout.statusTop = 56;
    return layout;
}

} // namespace zentriscal
