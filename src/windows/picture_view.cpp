#include "picture_view.h"

#include "graphics/downscale.h"
#include "mouse_input.h"
#include "platform/application.h"
#include "platform/dispatch.h"
#include "platform/repaint_scheduler.h"
#include "zoom.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zentriscal {

namespace {

// Wraps a bitmap's pixels without copying them.
QImage ViewOf(const Image& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
        static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_RGB32);
}

// More changed areas than this are one change of the whole picture.
constexpr std::size_t kMostChangedAreas = 1024;

} // namespace

PictureView::PictureView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    picture_.OnChange = [this] { PictureChanged(); };
}

PictureView::~PictureView()
{
    App().Repaints().Forget(this);
}

void PictureView::Changed(const PixelRect& area)
{
    if (area.Left < area.Right && area.Top < area.Bottom && !wholeChanged_) {
        if (changed_.size() < kMostChangedAreas)
            changed_.push_back(area);
        else
            ChangedWhole();
    }
    App().Repaints().MarkDirty(this);
}

void PictureView::ChangedWhole()
{
    wholeChanged_ = true;
    changed_.clear();
    App().Repaints().MarkDirty(this);
}

void PictureView::paintEvent(QPaintEvent* event)
{
    const Image* bitmap = picture_.Bitmap();
    if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
        return;
    const int shownWidth = ShownLength(bitmap->Width(), zoom_);
    const int shownHeight = ShownLength(bitmap->Height(), zoom_);
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (shownWidth == bitmap->Width() && shownHeight == bitmap->Height()) {
        // Actual size: only the exposed part is drawn.
        painter.drawImage(QPoint(0, 0), ViewOf(*bitmap));
    } else if (zoom_ > 1) {
        // Pixels stay square blocks from twice the size up.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 2);
        painter.drawImage(QRect(0, 0, shownWidth, shownHeight), ViewOf(*bitmap));
    } else {
        const Image& shrunk = Shrunk(*bitmap, shownWidth, shownHeight);
        painter.drawImage(QPoint(0, 0), ViewOf(shrunk));
        DrawHairlines(painter, *bitmap, shownWidth, shownHeight);
    }
    DrawWedgeMark(painter, *bitmap, shownWidth, shownHeight);
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (!IsMouseButton(button))
        return;
    if (button == Qt::LeftButton)
        leftPressed_ = true;
    if (onMouseDown) {
        const int x = PictureX(*event);
        const int y = PictureY(*event);
        Dispatch([&] { onMouseDown(button, x, y); });
    }
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (!IsMouseButton(button))
        return;
    if (onMouseUp) {
        const int x = PictureX(*event);
        const int y = PictureY(*event);
        Dispatch([&] { onMouseUp(button, x, y); });
    }
    if (button == Qt::LeftButton && leftPressed_) {
        leftPressed_ = false;
        if (rect().contains(event->position().toPoint()) && onClick)
            Dispatch(onClick);
    }
}

void PictureView::mouseMoveEvent(QMouseEvent* event)
{
    if (!onMouseMove)
        return;
    const int x = PictureX(*event);
    const int y = PictureY(*event);
    Dispatch([&] { onMouseMove(x, y); });
}

void PictureView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (onMouseLeave)
        Dispatch(onMouseLeave);
}

int PictureView::PictureX(const QMouseEvent& event) const
{
    return PictureOffset(PixelX(event), width_, width());
}
int PictureView::PictureY(const QMouseEvent& event) const
{
    return PictureOffset(PixelY(event), height_, height());
}

// The shrunk copy, brought up to date with the picture.
const Image& PictureView::Shrunk(const Image& bitmap, int width, int height)
{
    if (shrunk_.Width() != width || shrunk_.Height() != height || shrunkFrom_ != &bitmap
        || fromWidth_ != bitmap.Width() || fromHeight_ != bitmap.Height()) {
        shrunk_.SetSize(width, height);
        shrunkFrom_ = &bitmap;
        fromWidth_ = bitmap.Width();
        fromHeight_ = bitmap.Height();
        wholeChanged_ = true;
    }
    if (wholeChanged_) {
        ShrinkByAveraging(bitmap, shrunk_, Rect(0, 0, width, height));
    } else {
        for (const PixelRect& area : changed_)
            ShrinkByAveraging(
                bitmap, shrunk_, ShrunkArea(area, bitmap.Width(), bitmap.Height(), width, height));
    }
    wholeChanged_ = false;
    changed_.clear();
    return shrunk_;
}

// The hairlines, complementing what is shown (white minus each
// channel), from and to the centres of the screen pixels that stand
// for their end pixels (the screen pixel a pointer over the picture
// pixel is in).
void PictureView::DrawHairlines(QPainter& painter, const Image& bitmap, int width, int height)
{
    const std::vector<PixelLine>& lines = hairlines_;
    if (lines.empty())
        return;
    const double across = static_cast<double>(width) / bitmap.Width();
    const double down = static_cast<double>(height) / bitmap.Height();
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 0));
    const auto shown
        = [](int pixel, double scale) { return std::ceil(pixel * scale - 1e-9) + 0.5; };
    for (const PixelLine& line : lines)
        painter.drawLine(QPointF(shown(line.X0, across), shown(line.Y0, down)),
            QPointF(shown(line.X1, across), shown(line.Y1, down)));
}

// The wedge mark over what is shown: shrunk, the edges from the middle
// of the tip's screen pixel, long enough to see; at actual size and
// above the picture's pixels show the edges, and only the tip's pixel
// (which both edges complement, so that it is left as it was) is marked.
void PictureView::DrawWedgeMark(QPainter& painter, const Image& bitmap, int width, int height)
{
    const WedgeMark& mark = wedgeMark_;
    if (!mark.outlineShown && !mark.apexShown && !mark.triangleShown)
        return;
    const double across = static_cast<double>(width) / bitmap.Width();
    const double down = static_cast<double>(height) / bitmap.Height();
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    const auto middleOf = [&](int x, int y) {
        return QPointF((std::floor(x * across) + 0.5), (std::floor(y * down) + 0.5));
    };
    if (mark.outlineShown) {
        const QPointF tip = middleOf(mark.tipX, mark.tipY);
        if (across < 1) {
            const double reach
                = std::max<double>(kShortestMarkedEdge, mark.length * std::max(across, down));
            // Each edge starts one pixel from the tip, so that no pixel
            // is complemented twice; the tip is drawn once, on its own.
            for (const double angle : { mark.baseAngle, mark.leadAngle }) {
                const QPointF step(std::cos(angle), std::sin(angle));
                painter.drawLine(tip + step, tip + step * reach);
            }
            painter.drawPoint(tip);
        } else {
            painter.fillRect(
                QRectF(mark.tipX * across, mark.tipY * down, across, down).toAlignedRect(),
                Qt::white);
        }
    }
    if (mark.apexShown)
        painter.drawEllipse(middleOf(mark.apexX, mark.apexY), kApexRingRadius, kApexRingRadius);
    if (mark.triangleShown) {
        // Dashed black on white, not complemented: where it runs along
        // the outline's edges, two complements would cancel out.
        QPolygonF corners;
        for (const auto& corner : mark.triangle)
            corners << QPointF(corner[0] * across, corner[1] * down);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(Qt::white, 0));
        painter.drawPolygon(corners);
        painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
        painter.drawPolygon(corners);
    }
}

void PictureView::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(left_, top_, picture_.Width(), picture_.Height());
}

void PictureView::PictureChanged()
{
    hairlines_.clear();
    wedgeMark_.outlineShown = false;
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(left_, top_, picture_.Width(), picture_.Height());
    ChangedWhole();
}

Canvas& PictureView::BitmapCanvas()
{
    if (!picture_.Bitmap())
        picture_.SetBitmap(std::make_unique<Image>(width_, height_));
    return picture_.Bitmap()->canvas;
}

Canvas& PictureView::PictureCanvas()
{
    Canvas& canvas = BitmapCanvas();
    // Whoever takes the canvas may draw: the control repaints at the loop's
    // next turn.
    ChangedWhole();
    return canvas;
}

Canvas& PictureView::PictureCanvas(const PixelRect& changing)
{
    Canvas& canvas = BitmapCanvas();
    Changed(changing);
    return canvas;
}

void PictureView::InvalidatePicture(const PixelRect& area)
{
    Changed(area);
}

void PictureView::SetZoom(double zoom)
{
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    Place();
    ChangedWhole();
}

int PictureView::ShownWidth() const
{
    return ShownLength(std::max(width_, 0), zoom_);
}

int PictureView::ShownHeight() const
{
    return ShownLength(std::max(height_, 0), zoom_);
}

void PictureView::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Place();
}

void PictureView::Place()
{
    setGeometry(left_, top_, ShownWidth(), ShownHeight());
    if (onPlaced)
        onPlaced();
}

void PictureView::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (onPlaced)
        onPlaced();
}

void PictureView::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    // Input over a disabled view belongs to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void PictureView::SetWedgeMark(const WedgeMark& mark)
{
    if (mark == wedgeMark_)
        return;
    wedgeMark_ = mark;
    App().Repaints().MarkDirty(this);
}

void PictureView::SetHairlines(std::vector<PixelLine> lines)
{
    hairlines_ = std::move(lines);
    App().Repaints().MarkDirty(this);
}

} // namespace zentriscal
