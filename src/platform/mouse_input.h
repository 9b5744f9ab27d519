/*
 * Translates Qt mouse and wheel events into the program's own button values, shift-state bits and
 * whole-pixel coordinates, keeping no state between calls.
 */
#pragma once

#include "classes.h"

#include <QMouseEvent>

#include <cmath>
#include <optional>

namespace zentriscal {

// The program's view of a Qt mouse or wheel event.
inline std::optional<TMouseButton> ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        // Side buttons have no counterpart, so a caller has to test the result before using it.
        return std::nullopt;
    }
}

inline TShiftState ShiftOf(const QSinglePointEvent& event)
{
    TShiftState shift = 0;
    const Qt::KeyboardModifiers keys = event.modifiers();
    if (keys & Qt::ShiftModifier)
        shift |= ssShift;
    if (keys & Qt::AltModifier)
        shift |= ssAlt;
    if (keys & Qt::ControlModifier)
        shift |= ssCtrl;
    // These are the buttons down after the event, so on a release the released button is missing.
    const Qt::MouseButtons buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    if (event.type() == QEvent::MouseButtonDblClick)
        shift |= ssDouble;
    return shift;
}

// Client coordinates in whole pixels (the pixel the pointer is over).
inline int PixelX(const QSinglePointEvent& event)
{
    // Flooring keeps positions left of the client area negative: -0.5 becomes -1, where a plain
    // cast would give 0.
    return static_cast<int>(std::floor(event.position().x()));
}
inline int PixelY(const QSinglePointEvent& event)
{
    return static_cast<int>(std::floor(event.position().y()));
}

} // namespace zentriscal
