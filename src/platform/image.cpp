#include "image.h"

#include "dispatch.h"
#include "exceptions.h"
#include "forms.h"
#include "mouse_input.h"
#include "repaint_scheduler.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace zentriscal {

// Paints a picture control's bitmap straight from its pixels, and turns Qt's
// mouse input into the control's events.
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

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const TBitmap* bitmap = image_->Picture().Bitmap();
        if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
            return;
        // Wraps the pixels without copying them; only the exposed part is drawn.
        const QImage view(reinterpret_cast<const uchar*>(bitmap->Bits()), bitmap->Width(),
            bitmap->Height(), static_cast<qsizetype>(bitmap->Width()) * 4, QImage::Format_RGB32);
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.drawImage(QPoint(0, 0), view);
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
        const int x = PixelX(*event);
        const int y = PixelY(*event);
        Dispatch([&] { image_->OnMouseMove(image_, shift, x, y); });
    }

private:
    void Raise(const TMouseEvent& handler, TMouseButton button, const QMouseEvent& event)
    {
        if (!handler)
            return;
        const TShiftState shift = ShiftOf(event);
        const int x = PixelX(event);
        const int y = PixelY(event);
        Dispatch([&] { handler(image_, button, shift, x, y); });
    }

    TImage* image_;
    bool leftPressed_ = false;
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
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    RepaintScheduler::MarkDirty(view_);
}

TCanvas& TImage::Canvas()
{
    if (!picture_.Graphic())
        picture_.SetGraphic(std::make_unique<TBitmap>(Width(), Height()));
    TBitmap* bitmap = picture_.Bitmap();
    if (!bitmap)
        throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    // Whoever takes the canvas may draw: the control repaints at the next pump.
    RepaintScheduler::MarkDirty(view_);
    return bitmap->Canvas;
}

} // namespace zentriscal
