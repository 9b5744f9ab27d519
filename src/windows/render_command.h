#pragma once

#include <functional>

namespace zentriscal {

class MainWindow;

// What every command that paints the kaleidoscope picture does around its
// painting: it switches to the kaleidoscope view with the wedge selector's
// timer off and the stop flag down, counts as a running render (progress in
// the status bar, Stop), and paints with the wedge outline taken out of the
// source picture; then it puts the outline back and returns to the source
// view with the timer on. A failure leaves without returning: the view stays
// as it is.
void RunRenderCommand(MainWindow& form, const std::function<void()>& paint);

// The threads the window's fills share their rows among: one for each of the
// machine's processors.
int RenderThreads();

} // namespace zentriscal
