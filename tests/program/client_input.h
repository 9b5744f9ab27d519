#pragma once

#include "windows/document.h"
#include "windows/main_window.h"
#include "windows/shared_state.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>

#include <algorithm>
#include <string>
#include <vector>

namespace zentriscal::test {

// Records the mouse input that reaches the main window's client area (what
// no enabled picture takes), named as the window's handlers take it: a
// press is "FormMouseDown", the left button's release after its press
// "FormClick".
class ClientInput : public QObject
{
public:
    ClientInput() { Doc().state.mainWindow->ClientArea()->installEventFilter(this); }
    ~ClientInput() override { Doc().state.mainWindow->ClientArea()->removeEventFilter(this); }
    ClientInput(const ClientInput&) = delete;
    ClientInput& operator=(const ClientInput&) = delete;

    std::vector<std::string> calls;
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick) {
            calls.push_back("FormMouseDown");
            leftPressed_ |= static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease && leftPressed_
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            leftPressed_ = false;
            calls.push_back("FormClick");
        }
        return false;
    }

private:
    bool leftPressed_ = false;
};

} // namespace zentriscal::test
