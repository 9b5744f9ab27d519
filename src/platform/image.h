#pragma once

#include "controls.h"
#include "graphics/picture.h"

#include <vector>

namespace zentriscal {

class PictureWidget;

// A straight line between the centres of two picture pixels.
struct TLine
{
    int X0, Y0, X1, Y1;
};

// The wedge as a picture control marks it over its picture, in the view
// only (never in the picture's pixels): the outline's two edges from its
// tip, at least kShortestMarkedEdge screen pixels long however far the
// picture is shrunk, the tip's own pixel at every zoom, a ring round the
// apex a press fixed, and the tile's triangle when asked for. Everything but
// the triangle (dashed black on white) is drawn complementing what is shown.
struct TWedgeMark
{
    bool outlineShown = false;
    // The outline's tip (a picture pixel) and its edges' directions, in
    // radians from +X towards +Y, and length in picture pixels.
    int tipX = 0;
    int tipY = 0;
    double baseAngle = 0;
    double leadAngle = 0;
    double length = 0;
    bool apexShown = false;
    int apexX = 0;
    int apexY = 0;
    // The tile's triangle, drawn at every zoom while the tile is the chosen
    // render: its corners in picture pixels (not whole pixels).
    bool triangleShown = false;
    double triangle[3][2] = {};
    bool operator==(const TWedgeMark&) const = default;
};

inline constexpr int kShortestMarkedEdge = 60;
// The radius of the ring round the fixed apex, in screen pixels.
inline constexpr int kApexRingRadius = 6;

// A picture control: shows its picture from its top-left corner at its
// zoom, actual size (zoom 1) until told otherwise.
//
// Left, Top, Width and Height are the control's place on the form and its
// size in picture pixels; on the screen it takes its size at the zoom
// (ShownWidth x ShownHeight). Mouse positions reach the handlers as the
// picture pixel under the pointer, whatever the zoom. Shrunk, the picture
// is shown averaged over the picture pixels each screen pixel stands for;
// enlarged, smoothly below twice its size and as square blocks of pixels
// from twice up. The zoom never changes the picture's pixels.
//
// With AutoSize, the control takes the size of every new picture whose width
// and height are above zero. Drawing goes through PictureCanvas(); the control shows
// the change when messages are next dispatched.
class TImage : public TControl
{
public:
    explicit TImage(TForm* owner);

    HeldPicture& Picture() { return picture_; }
    const HeldPicture& Picture() const { return picture_; }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // The canvas of the picture's bitmap. A control without a picture first
    // gets a blank white bitmap of its own size. Whoever takes the canvas may
    // change any pixel: the whole picture is shown anew.
    Canvas& PictureCanvas();
    // The same canvas, for drawing that changes only the pixels inside
    // changing (an empty rectangle: the caller only reads); only those are
    // shown anew.
    Canvas& PictureCanvas(const PixelRect& changing);
    // The pixels inside area were changed through a canvas taken for less:
    // they are shown anew at the next repaint.
    void InvalidatePicture(const PixelRect& area);

    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    int ShownWidth() const;
    int ShownHeight() const;

    // Lines that the picture holds as complemented pixels (the wedge
    // outline). Shrunk, one-pixel lines fade into their neighbours, so the
    // control draws these over the shown picture, complementing one screen
    // pixel wide; at actual size and above the picture's own pixels show
    // them. A new picture starts without any.
    void SetHairlines(std::vector<TLine> lines);
    const std::vector<TLine>& Hairlines() const { return hairlines_; }

    void SetWedgeMark(const TWedgeMark& mark);
    const TWedgeMark& WedgeMark() const { return wedgeMark_; }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;
    // The pointer left the control (no button held, or all released).
    TNotifyEvent OnMouseLeave;

protected:
    void PlaceWidget() override;

private:
    void PictureChanged();
    Canvas& BitmapCanvas();

    HeldPicture picture_;
    bool autoSize_ = false;
    double zoom_ = 1;
    std::vector<TLine> hairlines_;
    TWedgeMark wedgeMark_;
    PictureWidget* view_;
};

} // namespace zentriscal
