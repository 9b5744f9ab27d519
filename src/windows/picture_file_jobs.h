#pragma once

#include <functional>
#include <string>

namespace zentriscal {

// The jobs under way: at most one read and one write.
struct FileJobs
{
    bool loading = false;
    bool loadCancelled = false;
    std::string loadName;
    bool saving = false;
    std::string saveName;
    bool exporting = false;
    std::string exportName;
};

// The picture files the main window reads and writes, each read or written
// on a worker (background_job.h) while the window goes on: the status bar
// says what runs ("Saving kaleidoscope.webp …"), and the pictures change
// only on the window's thread, all at once, when a read has finished. One
// read and one write at a time: a second one is refused with a message
// while the first runs, so that no half-read picture is ever shown and no
// file is written twice at once. LoadSourcePicture (main_window.h) is the
// read.

// Saves the kaleidoscope picture as it is now under this name, in the
// format its extension names; whenDone runs on the window's thread once the
// file is written (a failure is shown in the standard display instead, and
// whenDone does not run). The kaleidoscope then counts as saved, unless a
// render finished meanwhile.
void SaveKaleidoscopePicture(const std::string& fileName, std::function<void()> whenDone);

// Writes the period cell of the wedge's tile (6, 8 or 12 facets; the
// smallest rectangle of the pattern that repeats, from the apex) to
// fileName, in the format its extension names: the cell is painted and
// written on a worker, from the source picture without the wedge outline,
// with the tile's cell and Smooth Edges as the window has them. The
// kaleidoscope picture and its unsaved mark stay as they are. Refused, as a
// failure, at a facet count that does not tile and while another file is
// being saved or uses the same name.
void SaveTileCellPicture(const std::string& fileName);

// Whether a picture file is being read or written, or an animation
// exported.
bool PictureFileJobRunning();

// The animation export (export_animation_command.h) counts as a file job
// while it writes fileName: no second export starts meanwhile, and that
// file is neither opened nor saved. BeginExportJob refuses, with a message,
// a file being opened or saved, and a second export.
void BeginExportJob(const std::string& fileName);
void EndExportJob();
bool ExportJobRunning();

// Whether a picture file is being read.
bool PictureLoadRunning();

// Abandons the read under way, if any: the pictures stay as they are, and
// the status bar says so when the read ends.
void CancelPictureLoad();

// The name a person knows a file by: its last part.
std::string ShownFileName(const std::string& fileName);

} // namespace zentriscal
