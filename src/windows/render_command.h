#pragma once

#include <functional>
#include <string>

namespace zentriscal {

class MainWindow;

// What every command that paints the kaleidoscope picture does around its
// painting: it switches to the kaleidoscope view with the wedge selector's
// timer off and the stop flag down, counts as a running render (progress in
// the status bar, Stop), and paints with the wedge outline taken out of the
// source picture; then it puts the outline back and returns to the source
// view with the timer on. It never starts from an apex off the source
// picture (that would paint only black): such an apex moves to the
// picture's centre first. A painting that ran to its end marks the
// kaleidoscope unsaved and leaves doneNotice in the status bar. A failure
// leaves without returning: the view stays as it is. The painting, finished
// or stopped, is a step Undo takes back under stepName.
void RunRenderCommand(MainWindow& form, const std::string& stepName, const std::string& doneNotice,
    const std::function<void()>& paint);

// The threads the window's fills share their rows among: one for each of the
// machine's processors.
int RenderThreads();

} // namespace zentriscal
