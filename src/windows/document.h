#pragma once

#include "export_animation_command.h"
#include "file_commands.h"
#include "help_viewer.h"
#include "live_preview.h"
#include "main_view.h"
#include "picture_file_jobs.h"
#include "picture_history.h"
#include "platform/application.h"
#include "shared_state.h"

#include <memory>

namespace zentriscal {

class LoadSaveWindow;

// Everything the program works on between a start of its windows and the
// end: the render state and the windows, how the pictures are shown, the
// picture and file histories, the live preview, and the file jobs and the
// export under way. The application object owns it; every start begins with
// a new one.
struct Document final : DocumentBase
{
    SharedState state;
    MainView view;
    PictureHistory pictureHistory;
    FileHistory fileHistory;
    LivePreview livePreview;
    FileJobs fileJobs;
    std::unique_ptr<RunningExport> runningExport;
    // The help window, made when Help first shows it.
    HelpViewer help;
    // The Load/Save window, made with the main window (state.mainWindow).
    LoadSaveWindow* loadSaveWindow = nullptr;
    // A picture's worth of memory made ready on a worker for the next copy
    // kept for Undo, and whether a worker is making it.
    std::shared_ptr<Image> spareCopy;
    bool makingSpareCopy = false;
    // Held by the work a worker does for this document: its end, arriving
    // later, belongs to this document only while it is the one held.
    const std::shared_ptr<const int> life = std::make_shared<const int>(0);
};

// Puts a new document in the application object's hands and returns it: the
// windows made next start from the values above.
Document& NewDocument();

// The document the application object holds (NewDocument came first).
Document& Doc();

} // namespace zentriscal
