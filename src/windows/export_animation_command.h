#pragma once

#include <chrono>
#include <memory>
#include <string>

class QTimer;

namespace zentriscal {

class MainWindow;
class ProgressWindow;
struct ExportWork;

// The export under way, on the window's side: the worker's own copy of
// what it needs, the progress window and its ticker.
struct RunningExport
{
    RunningExport();
    RunningExport(const RunningExport&) = delete;
    RunningExport& operator=(const RunningExport&) = delete;
    ~RunningExport();

    std::shared_ptr<ExportWork> work;
    std::unique_ptr<ProgressWindow> progress;
    std::unique_ptr<QTimer> ticker;
    std::chrono::steady_clock::time_point started;
};

// What File > Export Animation… asks: how long the animation runs (in
// seconds or in frames) at how many frames a second, how many turns the
// wedge makes, where its apex ends, the frames' size, the render (the
// kaleidoscope, the seamless fill or the tile), smooth edges or not, and the
// file, whose extension names the format (.mp4,
// .webm, .gif, .webp). The defaults make a pleasant animation as they
// stand: 4 s at 30 frames a second, one turn, the apex staying put, MP4.
struct AnimationExport
{
    enum class Unit { Seconds, Frames };
    enum class Size { Source, Fit1920x1080, Fit1280x720 };

    double length = 4;
    Unit unit = Unit::Seconds;
    int framesPerSecond = 30;
    double turns = 1;
    float apexToX = 0;
    float apexToY = 0;
    Size size = Size::Source;
    enum class Render { Kaleidoscope, Fill, Tile };
    Render render = Render::Kaleidoscope;
    bool smooth = false;
    std::string fileName;

    // The frames the animation has: length x frames a second rounded, or the
    // length itself rounded; at least one.
    int Frames() const;
};

// The size of the frames of a source picture of width x height: the
// source's own, or the source's shape fitted into 1920 x 1080 or
// 1280 x 720 (as large as fits, larger or smaller than the source; each
// side rounded to the nearest even length, as H.264 takes it, or 1 where
// it fits to less than 1.5).
struct FrameSize
{
    int width;
    int height;
};
FrameSize ExportFrameSize(int width, int height, AnimationExport::Size size);

// What the progress window says after `done` of `total` frames in
// elapsedSeconds: "Frame 37 of 120", and once a frame is done the time the
// rest will take at the pace so far, "Frame 37 of 120 — about 9 s left"
// ("about 2 min 5 s left" from a minute on).
std::string ExportProgressText(double elapsedSeconds, int done, int total);

// Starts writing the animation of the source picture (the wedge outline
// left out) with the window's wedge, facet count and these settings, on a
// worker, while the window goes on; a progress window shows how far it
// got with an estimate of the time left, and its Cancel (or Esc) stops it
// and leaves no file. The file is written whole or not at all; a failure
// is shown naming the file. The export counts as a file job
// (picture_file_jobs.h) while it runs: a second one, and opening or saving
// its file, are refused with a message, and so is an export to a file
// being opened or saved.
void ExportAnimation(MainWindow& form, const AnimationExport& settings);

// The settings the dialog starts with for a source picture of width x
// height: the defaults (the size fitted to 1920 x 1080 for a picture larger
// than that, else the picture's own), with the apex's end at the apex where
// the export starts it, and the file named after the last file saved or
// opened (.mp4).
AnimationExport DefaultAnimationExport(int width, int height);

// The File menu's command: asks for the settings in a dialog and starts the
// export with them.
void ExportAnimationChosen(MainWindow& form);

// The progress window of the export under way, or null.
ProgressWindow* AnimationExportProgress();

// Stops the export under way, if any, as its Cancel does.
void CancelAnimationExport();

} // namespace zentriscal
