#pragma once

#include <QMouseEvent>

#include <cmath>

namespace zentriscal {

// The buttons the windows answer: left, right and middle.
inline bool IsMouseButton(Qt::MouseButton button)
{
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

// Widget coordinates in whole pixels (the pixel the pointer is over).
inline int PixelX(const QSinglePointEvent& event)
{
    return static_cast<int>(std::floor(event.position().x()));
}
inline int PixelY(const QSinglePointEvent& event)
{
    return static_cast<int>(std::floor(event.position().y()));
}

} // namespace zentriscal
