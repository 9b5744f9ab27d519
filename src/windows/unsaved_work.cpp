#include "main_window.h"

#include "export_animation_command.h"
#include "file_commands.h"
#include "platform/background_job.h"
#include "platform/process_exit.h"
#include "remembered_settings.h"

namespace zentriscal {

void MainWindow::SetUnsaved(bool value)
{
    unsaved = value;
    ShowCaption();
}

void MainWindow::ShowCaption()
{
    UpdateTitle(*this);
}

bool MainWindow::MayEnd()
{
    return !unsaved
        || Application->AskChoice(
            "The kaleidoscope has not been saved. Quit anyway?", "Quit", "Cancel");
}

// Closing ends the process at once, also during a render, unless the user
// keeps an unsaved kaleidoscope by answering Cancel. A picture file being
// written is finished first, so that the save the user asked for happens;
// an animation being exported is stopped, leaving no file.
void MainWindow::onClose(TObject*, TCloseAction& Action)
{
    if (!MayEnd()) {
        Action = caNone;
        return;
    }
    CancelAnimationExport();
    WaitForBackgroundWork();
    RememberSettings(*this);
    EndProcessNow(0);
}

void MainWindow::onQuitClicked(TObject*)
{
    Close();
}

} // namespace zentriscal
