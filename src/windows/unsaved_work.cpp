#include "main_window.h"
#include "platform/application.h"

#include "export_animation_command.h"
#include "file_commands.h"
#include "platform/background_job.h"
#include "remembered_settings.h"
#include "render_command.h"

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
        || App().AskChoice("The kaleidoscope has not been saved. Quit anyway?", "Quit", "Cancel");
}

// Closing ends the program, also during a render, unless the user keeps an
// unsaved kaleidoscope by answering Cancel: a render under way stops, a
// picture file being written is finished first, so that the save the user
// asked for happens, and an animation being exported is stopped, leaving no
// file. Then the message loop ends and the program returns with exit code 0.
bool MainWindow::onClose()
{
    if (!MayEnd())
        return false;
    StopRender(*this);
    CancelAnimationExport();
    WaitForBackgroundWork();
    RememberSettings(*this);
    App().Terminate();
    return true;
}

void MainWindow::onQuitClicked()
{
    close();
}

} // namespace zentriscal
