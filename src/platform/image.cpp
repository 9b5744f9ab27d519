#include "image.h"

#include "dispatch.h"
#include "forms.h"
#include "graphics/downscale.h"
#include "graphics/exceptions.h"
#include "mouse_input.h"
#include "repaint_scheduler.h"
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

// Paints a picture control's bitmap from its pixels at the control's zoom,
// and turns Qt's mouse input into the control's events in picture pixels.
//
// Shrunk, the picture is shown from a copy of the shown size, averaged from
// the picture, in which only the parts that changed since the last paint
// are worked out again.
class PictureWidget : public QWidget
{
public:
    explicit PictureWidget(TImage* image)
        : image_(image)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    ~PictureWidget() override { RepaintScheduler::Forget(this); }

    void Changed(const PixelRect& area)
    {
        if (area.Left < area.Right && area.Top < area.Bottom && !wholeChanged_) {
            if (changed_.size() < kMostChangedAreas)
                changed_.push_back(area);
            else
                ChangedWhole();
        }
        RepaintScheduler::MarkDirty(this);
    }
    void ChangedWhole()
    {
        wholeChanged_ = true;
        changed_.clear();
        RepaintScheduler::MarkDirty(this);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const Image* bitmap = image_->Picture().Bitmap();
        if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
            return;
        const double zoom = image_->Zoom();
        const int shownWidth = ShownLength(bitmap->Width(), zoom);
        const int shownHeight = ShownLength(bitmap->Height(), zoom);
        QPainter painter(this);
        painter.setClipRegion(event->region());
        if (shownWidth == bitmap->Width() && shownHeight == bitmap->Height()) {
            // Actual size: only the exposed part is drawn.
            painter.drawImage(QPoint(0, 0), ViewOf(*bitmap));
        } else if (zoom > 1) {
            // Pixels stay square blocks from twice the size up.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 2);
            painter.drawImage(QRect(0, 0, shownWidth, shownHeight), ViewOf(*bitmap));
        } else {
            const Image& shrunk = Shrunk(*bitmap, shownWidth, shownHeight);
            painter.drawImage(QPoint(0, 0), ViewOf(shrunk));
            DrawHairlines(painter, *bitmap, shownWidth, shownHeight);
        }
        DrawWedgeMark(painter, *bitmap, shownWidth, shownHeight);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const auto button = ButtonOf(event->button());
        if (!button)
            return;
        if (*button == mbLeft)
            leftPressed_ = true;
        Raise(image_->OnMouseDown, *button, *event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const auto button = ButtonOf(event->button());
        if (!button)
            return;
        Raise(image_->OnMouseUp, *button, *event);
        if (*button == mbLeft && leftPressed_) {
            leftPressed_ = false;
            if (rect().contains(event->position().toPoint()))
                Fire(image_->OnClick, image_);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!image_->OnMouseMove)
            return;
        const TShiftState shift = ShiftOf(*event);
        const int x = PictureX(*event);
        const int y = PictureY(*event);
        Dispatch([&] { image_->OnMouseMove(image_, shift, x, y); });
    }

    void leaveEvent(QEvent* event) override
    {
        QWidget::leaveEvent(event);
        Fire(image_->OnMouseLeave, image_);
    }

private:
    // The picture pixel under the pointer.
    int PictureX(const QMouseEvent& event) const
    {
        return PictureOffset(PixelX(event), image_->Width(), width());
    }
    int PictureY(const QMouseEvent& event) const
    {
        return PictureOffset(PixelY(event), image_->Height(), height());
    }

    void Raise(const TMouseEvent& handler, TMouseButton button, const QMouseEvent& event)
    {
        if (!handler)
            return;
        const TShiftState shift = ShiftOf(event);
        const int x = PictureX(event);
        const int y = PictureY(event);
        Dispatch([&] { handler(image_, button, shift, x, y); });
    }

    // The shrunk copy, brought up to date with the picture.
    const Image& Shrunk(const Image& bitmap, int width, int height)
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
                ShrinkByAveraging(bitmap, shrunk_,
                    ShrunkArea(area, bitmap.Width(), bitmap.Height(), width, height));
        }
        wholeChanged_ = false;
        changed_.clear();
        return shrunk_;
    }

    // The hairlines, complementing what is shown (white minus each
    // channel), from and to the centres of the screen pixels that stand
    // for their end pixels (the screen pixel a pointer over the picture
    // pixel is in).
    void DrawHairlines(QPainter& painter, const Image& bitmap, int width, int height)
    {
        const std::vector<TLine>& lines = image_->Hairlines();
        if (lines.empty())
            return;
        const double across = static_cast<double>(width) / bitmap.Width();
        const double down = static_cast<double>(height) / bitmap.Height();
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.setPen(QPen(Qt::white, 0));
        const auto shown
            = [](int pixel, double scale) { return std::ceil(pixel * scale - 1e-9) + 0.5; };
        for (const TLine& line : lines)
            painter.drawLine(QPointF(shown(line.X0, across), shown(line.Y0, down)),
                QPointF(shown(line.X1, across), shown(line.Y1, down)));
    }

    // The wedge mark over what is shown: shrunk, the edges from the middle
    // of the tip's screen pixel, long enough to see; at actual size and
    // above the picture's pixels show the edges, and only the tip's pixel
    // (which both edges complement, so that it is left as it was) is marked.
    void DrawWedgeMark(QPainter& painter, const Image& bitmap, int width, int height)
    {
        const TWedgeMark& mark = image_->WedgeMark();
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

    TImage* image_;
    bool leftPressed_ = false;
    Image shrunk_;
    const Image* shrunkFrom_ = nullptr;
    int fromWidth_ = 0;
    int fromHeight_ = 0;
    bool wholeChanged_ = true;
    std::vector<PixelRect> changed_;
};

TImage::TImage(TForm* owner)
    : TControl(owner, new PictureWidget(this))
{
    view_ = static_cast<PictureWidget*>(Widget());
    picture_.OnChange = [this] { PictureChanged(); };
}

void TImage::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

void TImage::PictureChanged()
{
    hairlines_.clear();
    wedgeMark_.outlineShown = false;
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    view_->ChangedWhole();
}

Canvas& TImage::BitmapCanvas()
{
    if (!picture_.Bitmap())
        picture_.SetBitmap(std::make_unique<Image>(Width(), Height()));
    return picture_.Bitmap()->canvas;
}

Canvas& TImage::PictureCanvas()
{
    Canvas& canvas = BitmapCanvas();
    // Whoever takes the canvas may draw: the control repaints at the loop's
    // next turn.
    view_->ChangedWhole();
    return canvas;
}

Canvas& TImage::PictureCanvas(const PixelRect& changing)
{
    Canvas& canvas = BitmapCanvas();
    view_->Changed(changing);
    return canvas;
}

void TImage::InvalidatePicture(const PixelRect& area)
{
    view_->Changed(area);
}

void TImage::SetZoom(double zoom)
{
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    PlaceWidget();
    Owner()->UpdateScrollExtent();
    view_->ChangedWhole();
}

int TImage::ShownWidth() const
{
    return ShownLength(std::max(Width(), 0), zoom_);
}

int TImage::ShownHeight() const
{
    return ShownLength(std::max(Height(), 0), zoom_);
}

void TImage::PlaceWidget()
{
    Widget()->setGeometry(Left(), Top(), ShownWidth(), ShownHeight());
}

void TImage::SetWedgeMark(const TWedgeMark& mark)
{
    if (mark == wedgeMark_)
        return;
    wedgeMark_ = mark;
    RepaintScheduler::MarkDirty(view_);
}

void TImage::SetHairlines(std::vector<TLine> lines)
{
    hairlines_ = std::move(lines);
    RepaintScheduler::MarkDirty(view_);
}

} // namespace zentriscal
