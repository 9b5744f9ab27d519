#pragma once

#include "controls.h"
#include "picture.h"

namespace zentriscal {

class PictureWidget;

// A picture control: shows its picture unscaled from its top-left corner.
//
// With AutoSize, the control takes the size of every new picture whose width
// and height are above zero. Drawing goes through Canvas(); the control shows
// the change when messages are next dispatched.
class TImage : public TControl
{
public:
    explicit TImage(TForm* owner);

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    // The canvas of the picture's bitmap. A control without a picture first
    // gets a blank white bitmap of its own size. Throws EInvalidOperation
    // "Can only modify an image if it contains a bitmap" when the picture
    // holds another kind of graphic.
    TCanvas& Canvas();

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;

private:
    void PictureChanged();

    TPicture picture_;
    bool autoSize_ = false;
    PictureWidget* view_;
};

} // namespace zentriscal
