#pragma once

#include "graphics/canvas.h"

namespace zentriscal {

// Where the Load/Save window's controls stand for a client area of a given
// size. At the design size (435 x 345) and below, every control keeps its
// design bounds. Larger, the folder and file lists grow with the window
// (the file list, whose names are the longer, takes two thirds of the extra
// width), the drive box widens with the folder list and the name box with
// both; every other control keeps its place relative to the lists:
//
//   drive box            status, Return to Main: right of the file list
//   folder list | file list           (as far as at the design size)
//   name box
//   Load (under the folder list)   Save (under the file list)
//
// Captions and buttons keep their design sizes.
struct LoadSaveLayout
{
    PixelRect drive;
    PixelRect folders;
    PixelRect files;
    PixelRect name;
    PixelRect load;
    PixelRect save;
    PixelRect back;
    // The status text's top-left corner (it grows with its text).
    int statusLeft;
    int statusTop;
};

inline constexpr int kLoadSaveDesignWidth = 435;
inline constexpr int kLoadSaveDesignHeight = 345;

LoadSaveLayout LoadSaveLayoutFor(int clientWidth, int clientHeight);

} // namespace zentriscal
