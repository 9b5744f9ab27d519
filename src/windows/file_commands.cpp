/*
 * Runs the File menu's open, save and recent-file commands and keeps the document's file history
 * in step with them. Commands that need a name put a FileQuestion to the user, prefilled from that
 * history, and do nothing more when no name comes back. NotePictureOpened and the callback in
 * SaveKaleidoscopeAs update the history with absolute, normalised names and then refresh the
 * title, which is built from titleName.
 */
#include "file_commands.h"

#include "document.h"
#include "engine/tile_fold.h"
#include "export_animation_command.h"
#include "graphics/exceptions.h"
#include "graphics/picture_formats.h"
#include "imageio/picture_io.h"
#include "main_view.h"
#include "main_window.h"
#include "picture_file_jobs.h"
#include "platform/file_dialogs.h"
#include "render_command.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <filesystem>

namespace zentriscal {

namespace {

std::string FolderOf(const std::string& fileName)
{
    return std::filesystem::path(fileName).parent_path().string();
}

std::string BaseName(const std::string& fileName)
{
    return std::filesystem::path(fileName).filename().string();
}

// Erases the old entry before inserting at the front, so a name is not listed twice: with a, b, c
// remembered, c gives c, a, b. Names are compared as plain text, so callers must pass them in one
// normal form. Past kMostRecent the oldest drops off.
void Remember(std::vector<std::string>& recent, const std::string& fileName)
{
    recent.erase(std::remove(recent.begin(), recent.end(), fileName), recent.end());
    recent.insert(recent.begin(), fileName);
    if (recent.size() > FileHistory::kMostRecent)
        recent.resize(FileHistory::kMostRecent);
}

} // namespace

void OpenChosen(MainWindow& form)
{
    FileQuestion question;
    question.kind = FileQuestion::Kind::Open;
    question.title = "Open a Picture";
    question.folder = Doc().fileHistory.folder;
    question.extensions = ReadablePictureExtensions();
    if (const auto chosen = AskFileName(&form, question))
        LoadSourcePicture(*chosen);
}

void SaveAsChosen(MainWindow& form)
{
    FileQuestion question;
    question.kind = FileQuestion::Kind::Save;
    question.title = "Save the Kaleidoscope As";
    // Once something was saved the dialog starts beside that file, even if a picture was opened
    // from another folder since.
    question.folder = Doc().fileHistory.savedName.empty() ? Doc().fileHistory.folder
                                                          : FolderOf(Doc().fileHistory.savedName);
    question.name = BaseName(Doc().fileHistory.savedName);
    question.extensions = WritablePictureExtensions();
    if (const auto chosen = AskFileName(&form, question))
        SaveKaleidoscopeAs(*chosen);
}

void SaveTileCellChosen(MainWindow& form)
{
    // Checked before the dialog opens, so that nobody picks a file name for a cell that cannot be
    // made with this facet count.
    if (!IsTileFacetCount(Doc().state.facetCount)) {
        Doc().view.notice = kTileNeedsTilingFacets;
        return;
    }
    FileQuestion question;
    question.kind = FileQuestion::Kind::Save;
    question.title = "Save the Tile Cell As";
    question.folder = Doc().fileHistory.savedName.empty() ? Doc().fileHistory.folder
                                                          : FolderOf(Doc().fileHistory.savedName);
    // Not taken from savedName, which is the kaleidoscope's file and not the tile cell's.
    question.name = "tile-cell.png";
    question.extensions = WritablePictureExtensions();
    if (const auto chosen = AskFileName(&form, question))
        SaveTileCellPicture(*chosen);
}

void SaveChosen(MainWindow& form)
{
    // Opening a picture sets titleName but not savedName, so the first Save after an open asks for
    // a name instead of writing over the source.
    if (Doc().fileHistory.savedName.empty())
        SaveAsChosen(form);
    else
        SaveKaleidoscopeAs(Doc().fileHistory.savedName);
}

void LosslessWebpChosen(MainWindow& form)
{
    // WebP files are lossy at quality 92 unless the user asks for lossless;
    // every save from now on writes them that way.
    bool& lossless = Doc().fileHistory.encoding.webpLossless;
    // The reference points into the history itself, so this changes the setting there; the check
    // mark is then set from it and the two agree.
    lossless = !lossless;
    form.losslessWebpAction->setChecked(lossless);
}

void OpenRecentFile(std::size_t index)
{
    // An index past the list is ignored. The name is passed as a copy because NotePictureOpened
    // erases from and inserts into recent, which a reference to the entry would not survive.
    if (index < Doc().fileHistory.recent.size())
        LoadSourcePicture(std::string(Doc().fileHistory.recent[index]));
}

void NotePictureOpened(const std::string& fileName)
{
    // An absolute name stays right when FileList::setFolder changes the working folder, and
    // "./a.png" and "a.png" become one entry. Links are not resolved.
    const std::string full = std::filesystem::absolute(fileName).lexically_normal().string();
    Remember(Doc().fileHistory.recent, full);
    Doc().fileHistory.folder = FolderOf(full);
    Doc().fileHistory.titleName = full;
    // Without a main window only the history is updated.
    if (Doc().state.mainWindow) {
        ShowRecentFiles(*Doc().state.mainWindow);
        UpdateTitle(*Doc().state.mainWindow);
    }
}

// The history changes in the callback, not when the write is asked for, and the callback holds its
// own copy of fileName. The recent files stay as they are, since they list opened pictures.
void SaveKaleidoscopeAs(const std::string& fileName)
{
    // Written beside the window's thread, as the Load/Save window's Save is.
    SaveKaleidoscopePicture(fileName, [fileName] {
        const std::string full = std::filesystem::absolute(fileName).lexically_normal().string();
        Doc().fileHistory.savedName = full;
        Doc().fileHistory.folder = FolderOf(full);
        Doc().fileHistory.titleName = full;
        UpdateTitle(*Doc().state.mainWindow);
    });
}

std::string WindowTitle(const std::string& fileName)
{
    if (fileName.empty())
        return "Zentriscal";
    return BaseName(fileName) + " \u2014 Zentriscal";
}

void UpdateTitle(MainWindow& form)
{
    // A leading "*" marks unsaved work. The title does not follow by itself: call this after
    // unsaved or titleName changes.
    form.setWindowTitle(QString::fromStdString(
        std::string(form.unsaved ? "*" : "") + WindowTitle(Doc().fileHistory.titleName)));
}

void ShowRecentFiles(MainWindow& form)
{
    // The menu's actions are reused, not rebuilt: with three recent files, actions 0 to 2 show
    // names and the rest are blanked and hidden.
    for (std::size_t i = 0; i < form.recentActions.size(); ++i) {
        const bool used = i < Doc().fileHistory.recent.size();
        form.recentActions[i]->setText(
            used ? QString::fromStdString(Doc().fileHistory.recent[i]) : QString());
        form.recentActions[i]->setVisible(used);
    }
    form.openRecentMenu->menuAction()->setEnabled(!Doc().fileHistory.recent.empty());
}

} // namespace zentriscal
