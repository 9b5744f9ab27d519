#pragma once

#include <string>

namespace zentriscal {

class MainWindow;

// The renders the window paints into the kaleidoscope picture.
enum class RenderKind {
    Kaleidoscope, // F5
    Fill, // Shift+F5
    Tile, // Ctrl+F5
};

// How the main window shows its pictures: the zoom both views share, the
// live preview beside the source, and what the status bar reports. It
// starts afresh when the main window is created; the settings keep Live and
// how new pictures are shown.
struct MainView
{
    // Live: the source view shows the kaleidoscope of the wedge (previewImage)
    // beside the source picture, each fitted to its half of the window.
    bool live = false;
    // Fitting: pictures larger than their room are shrunk to fit it, the
    // others shown at actual size. Otherwise they are shown at zoom.
    bool fitting = true;
    double zoom = 1;
    // How a new picture is shown: fitted (Fit to Window chosen last) or at
    // actual size (Actual Size chosen last).
    bool fitNewPictures = true;
    // Wheel turns short of a notch, kept for the next turn.
    int wheelRest = 0;
    // The pointer is over the source picture: the preview follows the
    // outline's apex; elsewhere it shows the rendered wedge's apex.
    bool hovering = false;
    // How far the render under way has come, 0 to 100.
    int progress = 0;
    // What the last command that finished has to tell (a render done, a
    // file saved), shown in the status bar's last panel until the next.
    std::string notice;
    // Renders that ran to their end, and steps undone or redone, counted so
    // that a save finishing later knows whether the kaleidoscope it wrote is
    // still the latest.
    int completedRenders = 0;
    // A picture was opened in this window: opening another replaces it, a
    // step Undo takes back (the blank picture the window starts with is
    // nothing to get back).
    bool pictureOpened = false;
    // The render command chosen last: the live preview shows that render of
    // the wedge.
    RenderKind chosenRender = RenderKind::Kaleidoscope;
    // Smooth Edges: every render is the smooth one (smooth_render.h).
    bool smooth = false;
    // The tile's cell in source pixels; 0: the default for the picture
    // (DefaultTileCell).
    int tileCell = 0;
};

// Brings what the main window shows in step with the state: both views'
// zoom, the preview's place and picture, the status bar and the facet
// count's check mark.
void ArrangeViews(MainWindow& form);
// A new picture is shown fitted or at actual size, as chosen last, in the
// middle of the view.
void ViewNewPicture();
void ShowStatus(MainWindow& form);
void ShowFacetCount(MainWindow& form);
void ShowApexMark(MainWindow& form);

// The wedge's direction (its base edge's) in degrees, "0.0" to "359.9",
// clockwise on the screen from the right, as the status bar shows it.
std::string WedgeDegrees(float rotation);

// The source picture's size in pixels, or the source view's while it holds
// no picture: the pixels a press can fix the apex on.
struct PictureSize
{
    int width = 0;
    int height = 0;
};
PictureSize SourceSize(const MainWindow& form);

// The zoom that fits the source picture into its half of the window in
// Live: the size at which the live preview is rendered and shown.
double PreviewZoom(const MainWindow& form);

// Has a worker paint the live preview again when the wedge or the source
// changed since it was last painted (and only while it is shown); the
// window shows it when the worker is done, and one worker at a time
// paints, each time the wedge as it is when it starts.
void UpdateLivePreview(MainWindow& form);

} // namespace zentriscal
