#pragma once

#include "graphics/picture.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zentriscal {

// A straight line between the centres of two picture pixels.
struct PixelLine
{
    int X0, Y0, X1, Y1;
};

// The wedge as a picture control marks it over its picture, in the view
// only (never in the picture's pixels): the outline's two edges from its
// tip, at least kShortestMarkedEdge screen pixels long however far the
// picture is shrunk, the tip's own pixel at every zoom, a ring round the
// apex a press fixed, and the tile's triangle when asked for. Everything but
// the triangle (dashed black on white) is drawn complementing what is shown.
struct WedgeMark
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
    bool operator==(const WedgeMark&) const = default;
};

inline constexpr int kShortestMarkedEdge = 60;
// The radius of the ring round the fixed apex, in screen pixels.
inline constexpr int kApexRingRadius = 6;

// A picture view: shows its picture from its top-left corner at its zoom,
// actual size (zoom 1) until told otherwise, on the widget it is placed on.
//
// Left, Top, Width and Height are the view's place on that widget and its
// size in picture pixels; on the screen it takes its size at the zoom
// (ShownWidth x ShownHeight). Mouse positions reach the handlers as the
// picture pixel under the pointer, whatever the zoom. Shrunk, the picture
// is shown averaged over the picture pixels each screen pixel stands for;
// enlarged, smoothly below twice its size and as square blocks of pixels
// from twice up. The zoom never changes the picture's pixels. A disabled
// view takes no mouse input: it goes to the widget beneath.
//
// With AutoSize, the view takes the size of every new picture whose width
// and height are above zero. Drawing goes through PictureCanvas(); the view
// shows the change at the next repaint (at most once a display frame).
class PictureView : public QWidget
{
public:
    explicit PictureView(QWidget* parent);
    ~PictureView() override;

    HeldPicture& Picture() { return picture_; }
    const HeldPicture& Picture() const { return picture_; }

    // The view's place and size in picture pixels.
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    // Shown or hidden on its widget, whether or not the window is shown.
    bool Visible() const { return !isHidden(); }
    // Takes mouse input, or leaves it to the widget beneath.
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // The canvas of the picture's bitmap. A view without a picture first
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
    // view draws these over the shown picture, complementing one screen
    // pixel wide; at actual size and above the picture's own pixels show
    // them. A new picture starts without any.
    void SetHairlines(std::vector<PixelLine> lines);
    const std::vector<PixelLine>& Hairlines() const { return hairlines_; }

    void SetWedgeMark(const WedgeMark& mark);
    const WedgeMark& Mark() const { return wedgeMark_; }

    // Mouse input over the view, at the picture pixel under the pointer.
    std::function<void(Qt::MouseButton button, int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseMove;
    std::function<void(Qt::MouseButton button, int x, int y)> onMouseUp;
    // The left button was pressed and released over the view.
    std::function<void()> onClick;
    // The pointer left the view (no button held, or all released).
    std::function<void()> onMouseLeave;
    // The view's place, size or visibility changed (the widget it stands on
    // may size what scrolls by it).
    std::function<void()> onPlaced;

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The pixels inside area (or the whole picture) changed: they are shown
    // anew at the next repaint, at most once a display frame.
    void Changed(const PixelRect& area);
    void ChangedWhole();
    void PictureChanged();
    Canvas& BitmapCanvas();
    void Place();
    // The picture pixel under the pointer.
    int PictureX(const QMouseEvent& event) const;
    int PictureY(const QMouseEvent& event) const;
    const Image& Shrunk(const Image& bitmap, int width, int height);
    void DrawHairlines(QPainter& painter, const Image& bitmap, int width, int height);
    void DrawWedgeMark(QPainter& painter, const Image& bitmap, int width, int height);

    HeldPicture picture_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool autoSize_ = false;
    double zoom_ = 1;
    std::vector<PixelLine> hairlines_;
    WedgeMark wedgeMark_;
    bool leftPressed_ = false;
    // The shrunk copy of the picture shown below actual size, and what it
    // was made from; only the parts that changed since the last paint are
    // worked out again.
    Image shrunk_;
    const Image* shrunkFrom_ = nullptr;
    int fromWidth_ = 0;
    int fromHeight_ = 0;
    bool wholeChanged_ = true;
    std::vector<PixelRect> changed_;
};

} // namespace zentriscal
