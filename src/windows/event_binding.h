#pragma once

#include <utility>

namespace zentriscal {

// Binds a form's handler to an event, as a form description does:
//   sourceImage->OnMouseDown = Bind(this, &MainWindow::onSourceMouseDown);
template <class Form, class Method> auto Bind(Form* form, Method method)
{
    return [form, method](auto&&... arguments) {
        (form->*method)(std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace zentriscal
