#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zentriscal {

// The root of everything that raises events: handlers receive the object
// that raised the event as their Sender.
class TObject
{
public:
    virtual ~TObject() = default;
};

enum class TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
using enum TMouseButton;

// Modifier keys and mouse buttons held during a mouse event.
enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent
    = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
// A turn of the mouse wheel: WheelDelta in eighths of a degree (120 a
// notch, away from the user positive), X and Y where the pointer is. A
// handler that takes the turn sets Handled; otherwise the form scrolls.
using TMouseWheelEvent = std::function<void(
    TObject* Sender, TShiftState Shift, int WheelDelta, int X, int Y, bool& Handled)>;
// Files dropped on a window, named as the file system names them.
using TDropFilesEvent = std::function<void(TObject* Sender, const std::vector<std::string>& Files)>;

} // namespace zentriscal
