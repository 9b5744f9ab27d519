#pragma once

#include "engine/render_state.h"

#include <cstdint>
#include <string>

namespace zentriscal {

class MainWindow;
class HeldPicture;

// The picture the wedge outline was last drawn into, and that picture's
// generation then: while both still match, the picture holds the outline.
struct OutlinePlace
{
    const HeldPicture* picture = nullptr;
    std::uint64_t generation = 0;
};

// The memory the main window's handlers, the kaleidoscope renderer and the
// wedge selector share: the render state, and beside it the main window and
// the folder Help looks in. The document (document.h) holds it; it starts
// with the values below at every start and is never saved.
struct SharedState : RenderState
{
    // The help file's name with its leading separator, appended to startDir.
    static constexpr char helpFileSuffix[11] = "/zentr.HLP";
    // The main window.
    MainWindow* mainWindow = nullptr;
    // The working folder when the main window was created, of any length.
    std::string startDir;
    // Where the outline lies, so that a render can sample the source
    // picture without it.
    OutlinePlace outlineDrawnIn;
};

} // namespace zentriscal
