#pragma once

#include "picture_history.h"

#include <optional>
#include <string>

namespace zentriscal {

class MainWindow;

// The window's pictures as they are now, for the step about to change them:
// pictures the history already holds are shared, the others copied (the
// source without the wedge outline). Nothing when the pictures alone would
// exceed the history's budget.
std::optional<PictureSnapshot> SnapshotForUndo(MainWindow& form);

// A change called name has taken the pictures from before to what they are
// now: Undo takes it back next. Without a snapshot (pictures too large to
// keep) the history is emptied: an undo past this change would skip it.
void RecordPictureStep(
    MainWindow& form, const std::string& name, std::optional<PictureSnapshot> before);

// A copy of the picture for Undo or for a worker, in the memory made ready
// for it when that fits (KeepSpareCopyReady below).
std::shared_ptr<const Image> CopyOfPicture(const Image& live);

// Has a worker make a picture's worth of memory ready for the next copy
// kept for Undo, when the source picture is large and none is ready: the
// copy then costs the window's thread a copy of memory, not the kernel's
// clearing of fresh pages as well (Kaleidoscope on a large picture answers
// the desktop sooner). Nothing while a render runs.
void KeepSpareCopyReady(MainWindow& form);

// Starts the history afresh (a new main window).
void ForgetPictureSteps(MainWindow& form);

// Takes the last step back or again, as the Edit menu's items do. While a
// render paints, the pictures are its own: the status bar says so instead.
void UndoPictureStep(MainWindow& form);
void RedoPictureStep(MainWindow& form);

} // namespace zentriscal
