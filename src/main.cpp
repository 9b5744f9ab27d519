/*
 * Reads the program's arguments, answers help, version and argument errors on the terminal, and
 * otherwise builds the document and its windows and runs the application until it ends.
 */
#include "graphics/exceptions.h"
#include "imageio/picture_io.h"
#include "platform/application.h"
#include "platform/settings_store.h"
#include "windows/document.h"
#include "windows/load_save_window.h"
#include "windows/main_window.h"
#include "windows/program_arguments.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace zentriscal;

int main(int argc, char* argv[])
{
    // argv + 1 leaves out the program's own name.
    const ProgramArguments arguments
        = ParseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (arguments.action) {
    case ProgramArguments::Action::Help:
        std::fputs(ProgramUsage().c_str(), stdout);
        return 0;
    case ProgramArguments::Action::Version:
        std::puts("zentriscal " ZENTRISCAL_VERSION);
        return 0;
    case ProgramArguments::Action::Error:
        std::fprintf(stderr, "zentriscal: %s\n", arguments.error.c_str());
        return 2;
    case ProgramArguments::Action::Start:
        break;
    }

    try {
        StartApplication();
        App().SetTitle("Zentriscal");
        RegisterQtPictureFormats();
        // Done before the document and windows exist, so that they are made after the settings are
        // cleared.
        if (arguments.resetSettings)
            ClearSettings();
        NewDocument();
        // The document must exist first, because both windows are stored in it; the start picture
        // is opened once both are there.
        Doc().state.mainWindow = new MainWindow;
        Doc().loadSaveWindow = new LoadSaveWindow;
        if (arguments.picture)
            OpenStartPicture(*arguments.picture);
        Doc().state.mainWindow->showInFront();
        App().Run();
    } catch (const Exception& failure) {
        // Takes failures from the start as well as those that leave Run.
        App().ShowException(failure);
    }
    return 0;
}
