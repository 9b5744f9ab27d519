#include "file_commands.h"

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

#include <algorithm>
#include <filesystem>

namespace zentriscal {

FileHistory fileHistory;

namespace {

std::string FolderOf(const std::string& fileName)
{
    return std::filesystem::path(fileName).parent_path().string();
}

std::string BaseName(const std::string& fileName)
{
    return std::filesystem::path(fileName).filename().string();
}

void Remember(std::vector<std::string>& recent, const std::string& fileName)
{
    recent.erase(std::remove(recent.begin(), recent.end(), fileName), recent.end());
    recent.insert(recent.begin(), fileName);
    if (recent.size() > FileHistory::kMostRecent)
        recent.resize(FileHistory::kMostRecent);
}

void OpenChosen(MainWindow& form)
{
    FileQuestion question;
    question.kind = FileQuestion::Kind::Open;
    question.title = "Open a Picture";
    question.folder = fileHistory.folder;
    question.extensions = ReadablePictureExtensions();
    if (const auto chosen = AskFileName(&form, question))
        LoadSourcePicture(*chosen);
}

void SaveAsChosen(MainWindow& form)
{
    FileQuestion question;
    question.kind = FileQuestion::Kind::Save;
    question.title = "Save the Kaleidoscope As";
    question.folder
        = fileHistory.savedName.empty() ? fileHistory.folder : FolderOf(fileHistory.savedName);
    question.name = BaseName(fileHistory.savedName);
    question.extensions = WritablePictureExtensions();
    if (const auto chosen = AskFileName(&form, question))
        SaveKaleidoscopeAs(*chosen);
}

void SaveTileCellChosen(MainWindow& form)
{
    if (!IsTileFacetCount(shared.facetCount)) {
        view.notice = kTileNeedsTilingFacets;
        return;
    }
    FileQuestion question;
    question.kind = FileQuestion::Kind::Save;
    question.title = "Save the Tile Cell As";
    question.folder
        = fileHistory.savedName.empty() ? fileHistory.folder : FolderOf(fileHistory.savedName);
    question.name = "tile-cell.png";
    question.extensions = WritablePictureExtensions();
    if (const auto chosen = AskFileName(&form, question))
        SaveTileCellPicture(*chosen);
}

void SaveChosen(MainWindow& form)
{
    if (fileHistory.savedName.empty())
        SaveAsChosen(form);
    else
        SaveKaleidoscopeAs(fileHistory.savedName);
}

} // namespace

void BuildFileMenu(MainWindow& form)
{
    const auto item = [&form](const char* name, const char* caption, const char* key) {
        auto* made = new TMenuItem(&form);
        made->Name = name;
        made->SetCaption(caption);
        if (*key)
            made->SetShortCut(key);
        return made;
    };
    form.fileMenu = item("FileMenu", "File", "");
    form.openItem = item("OpenItem", "Open\u2026", "Ctrl+O");
    form.openRecentMenu = item("OpenRecentMenu", "Open Recent", "");
    form.fileSeparator = item("FileSeparator", "-", "");
    form.saveItem = item("SaveItem", "Save", "Ctrl+S");
    form.saveAsItem = item("SaveAsItem", "Save As\u2026", "Ctrl+Shift+S");
    form.saveTileCellItem = item("SaveTileCellItem", "Save Tile Cell\u2026", "");
    form.exportAnimationItem = item("ExportAnimationItem", "Export Animation\u2026", "Ctrl+E");
    form.losslessWebpItem = item("LosslessWebpItem", "Lossless WebP", "");
    form.losslessWebpItem->SetAutoCheck(true);
    form.quitSeparator = item("QuitSeparator", "-", "");
    form.quitItem = item("QuitItem", "Quit", "Ctrl+Q");
    for (std::size_t i = 0; i < form.recentItems.size(); ++i) {
        form.recentItems[i] = item("RecentItem", "", "");
        form.recentItems[i]->OnClick = [i](TObject*) {
            if (i < fileHistory.recent.size())
                LoadSourcePicture(std::string(fileHistory.recent[i]));
        };
        form.openRecentMenu->Add(form.recentItems[i]);
    }
    for (TMenuItem* entry : { form.openItem, form.openRecentMenu, form.fileSeparator, form.saveItem,
             form.saveAsItem, form.saveTileCellItem, form.exportAnimationItem,
             form.losslessWebpItem, form.quitSeparator, form.quitItem })
        form.fileMenu->Add(entry);
    form.quitItem->OnClick = [&form](TObject* sender) { form.onQuitClicked(sender); };
    // WebP files are lossy at quality 92 unless the user asks for lossless;
    // every save from now on writes them that way.
    form.losslessWebpItem->OnClick = [&form](TObject*) {
        EncodeOptions options = DefaultEncodeOptions();
        options.webpLossless = form.losslessWebpItem->Checked();
        SetDefaultEncodeOptions(options);
    };
    form.openItem->OnClick = [&form](TObject*) { OpenChosen(form); };
    form.saveItem->OnClick = [&form](TObject*) { SaveChosen(form); };
    form.saveAsItem->OnClick = [&form](TObject*) { SaveAsChosen(form); };
    form.saveTileCellItem->OnClick = [&form](TObject*) { SaveTileCellChosen(form); };
    form.exportAnimationItem->OnClick = [&form](TObject*) { ExportAnimationChosen(form); };
}

void NotePictureOpened(const std::string& fileName)
{
    const std::string full = std::filesystem::absolute(fileName).lexically_normal().string();
    Remember(fileHistory.recent, full);
    fileHistory.folder = FolderOf(full);
    fileHistory.titleName = full;
    if (shared.mainWindow) {
        ShowRecentFiles(*shared.mainWindow);
        UpdateTitle(*shared.mainWindow);
    }
}

void SaveKaleidoscopeAs(const std::string& fileName)
{
    // Written beside the window's thread, as the Load/Save window's Save is.
    SaveKaleidoscopePicture(fileName, [fileName] {
        const std::string full = std::filesystem::absolute(fileName).lexically_normal().string();
        fileHistory.savedName = full;
        fileHistory.folder = FolderOf(full);
        fileHistory.titleName = full;
        UpdateTitle(*shared.mainWindow);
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
    form.SetCaption(std::string(form.unsaved ? "*" : "") + WindowTitle(fileHistory.titleName));
}

void ShowRecentFiles(MainWindow& form)
{
    for (std::size_t i = 0; i < form.recentItems.size(); ++i) {
        const bool used = i < fileHistory.recent.size();
        form.recentItems[i]->SetCaption(used ? fileHistory.recent[i] : std::string());
        form.recentItems[i]->SetVisible(used);
    }
    form.openRecentMenu->SetEnabled(!fileHistory.recent.empty());
}

} // namespace zentriscal
