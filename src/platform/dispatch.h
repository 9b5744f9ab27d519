#pragma once

#include <functional>

namespace zentriscal {

// The one door through which the layer calls the program's handlers. A
// failure that leaves a handler never unwinds through the toolkit: it is
// handed to App().ShowException and the message loop goes on.
// Afterwards the application refreshes (Application::OnRefresh) and
// pictures changed by the handler are scheduled for repainting.
void Dispatch(const std::function<void()>& handler);

} // namespace zentriscal
