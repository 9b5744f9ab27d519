/*
 * Exports the wedge animation as a video while the window stays usable. ExportAnimationChosen asks
 * for the settings, and ExportAnimation checks them, copies all the worker needs into an
 * ExportWork, and starts WriteAnimation in the background. The two sides then meet only in two
 * atomics: the worker counts frames for the progress window, and Cancel raises a flag that the
 * worker reads after each frame. The run is kept in the document's runningExport from before the
 * worker starts until ExportEnded takes it out and reports success, failure or cancellation.
 */
#include "export_animation_command.h"

#include "document.h"
#include "engine/tile_fold.h"
#include "engine/wedge_animation.h"
#include "engine/wedge_outline.h"
#include "file_commands.h"
#include "graphics/exceptions.h"
#include "main_view.h"
#include "main_window.h"
#include "media/picture_scaling.h"
#include "media/video_formats.h"
#include "media/video_writer.h"
#include "outline_taken_out.h"
#include "picture_file_jobs.h"
#include "platform/background_job.h"
#include "platform/dispatch.h"
#include "platform/field_dialog.h"
#include "platform/progress_window.h"
#include "render_command.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

namespace zentriscal {

// What the worker needs, its own copy: nothing of the window is touched
// while it runs but the two counters.
struct ExportWork
{
    // Owned by the work, so the picture in the window may change or be replaced during the export.
    std::unique_ptr<const Image> source;
    WedgeAnimation animation;
    FrameSize size {};
    bool scaled = false;
    std::string fileName;
    int framesPerSecond = 30;
    int threads = 1;
    // Written by the worker and read by the progress timer.
    std::atomic<int> written { 0 };
    // Set by the window side and read by the worker; it is never lowered again, as each export
    // gets a new ExportWork.
    std::atomic<bool> stop { false };
};

// Defined here, where the included headers make the progress window and the timer complete types,
// which their unique_ptr members need for destruction.
RunningExport::RunningExport() = default;
RunningExport::~RunningExport() = default;

namespace {

using Clock = std::chrono::steady_clock;

// How often the progress window looks at the worker's count.
constexpr int kProgressMilliseconds = 100;

// Needs a running export: its callers check for one or have just made it.
void ShowExportProgress()
{
    const ExportWork& work = *Doc().runningExport->work;
    // At least 1, so the share below never divides by zero.
    const int total = std::max(work.animation.frames, 1);
    const int done = work.written.load();
    const double elapsed
        = std::chrono::duration<double>(Clock::now() - Doc().runningExport->started).count();
    Doc().runningExport->progress->SetProgress(
        double(done) / total, ExportProgressText(elapsed, done, total));
}

// Paints and writes every frame; a stop leaves the writer unfinished, which
// drops its file.
void WriteAnimation(ExportWork& work)
{
    // Scaling is done once for the whole video. When the sizes match, an empty image stands here
    // and the frames are painted from the source itself, without a copy.
    const Image scaled
        = work.scaled ? ScaledPicture(*work.source, work.size.width, work.size.height) : Image();
    const Image& frames = work.scaled ? scaled : *work.source;
    VideoWriter writer(
        work.fileName, work.size.width, work.size.height, FrameRate { work.framesPerSecond, 1 });
    const int written = WriteAnimationFrames(work.animation, frames, work.size.width,
        work.size.height, writer, work.threads, [&work](int done) {
            // Called with the number of frames done so far; returning false asks for no more
            // frames.
            work.written.store(done);
            return !work.stop.load();
        });
    // The file is finished only when the full number of frames was written; a smaller count means
    // the run was stopped early.
    if (written == std::max(work.animation.frames, 1)) {
        writer.Finish();
        work.written.store(written);
    }
}

float Scaled(float value, int to, int from)
{
    // Computed in double before the division: 960 in a picture 3840 wide becomes 480 in frames
    // 1920 wide.
    return static_cast<float>(double(value) * to / from);
}

// The tile's cell in pixels of frames scaled from `from` to `to` pixels
// wide: the same share of the picture, never under the smallest cell.
int ScaledCell(int cell, int to, int from)
{
    // An unchanged width keeps the cell exactly, and a width of zero or less must not reach the
    // division below.
    if (to == from || from <= 0)
        return cell;
    // A cell of 100 in a picture 4000 wide becomes 48 in frames 1920 wide, unless the smallest
    // cell is larger.
    return std::max(
        kSmallestTileCell, static_cast<int>(std::lround(static_cast<double>(cell) * to / from)));
}

std::string AboutTimeLeft(double seconds)
{
    // Rounded up, so the text does not promise 0 s while work remains: 0.2 gives 1 s, and 59.4
    // gives 60, which is shown as 1 min 0 s.
    const long whole = std::lround(std::ceil(seconds));
    if (whole < 60)
        return "about " + std::to_string(whole) + " s left";
    return "about " + std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s left";
}

// The dialog's fields, in this order.
enum FieldIndex {
    // These are positions in the vector that ExportQuestion fills and ExportOf reads. A field
    // added or moved in one place must be added or moved in all three.
    kLength,
    kUnit,
    kRate,
    kTurns,
    kApexToX,
    kApexToY,
    kSize,
    kRender,
    kSmooth,
    kFile,
};

DialogField Number(
    const std::string& label, double value, double minimum, double maximum, int decimals)
{
    DialogField field;
    field.kind = DialogField::Kind::Number;
    field.label = label;
    field.number = value;
    field.minimum = minimum;
    field.maximum = maximum;
    field.decimals = decimals;
    return field;
}

DialogField Choice(const std::string& label, std::vector<std::string> choices, int chosen)
{
    DialogField field;
    field.kind = DialogField::Kind::Choice;
    field.label = label;
    field.choices = std::move(choices);
    field.chosen = chosen;
    return field;
}

FieldQuestion ExportQuestion(const AnimationExport& start, int width, int height)
{
    constexpr double kFarthest = 1e6;
    FieldQuestion question;
    question.title = "Export Animation";
    question.acceptText = "Export";
    // The comparison for the unit yields 0 or 1, which serves as the index of the chosen entry:
    // seconds or frames. Likewise the size's enum value is used as an index, so the entries must
    // keep the enum's order.
    question.fields = {
        Number("Length", start.length, 0.1, 100000, 1),
        Choice("Counted in", { "seconds", "frames" }, start.unit == AnimationExport::Unit::Frames),
        Number("Frames a second", start.framesPerSecond, 1, 120, 0),
        Number("Turns", start.turns, -1000, 1000, 2),
        Number("Apex ends at X", start.apexToX, -kFarthest, kFarthest, 1),
        Number("Apex ends at Y", start.apexToY, -kFarthest, kFarthest, 1),
        Choice("Size",
            { "The picture's own (" + std::to_string(width) + " \u00d7 " + std::to_string(height)
                    + ")",
                "Fitted to 1920 \u00d7 1080", "Fitted to 1280 \u00d7 720" },
            static_cast<int>(start.size)),
    };
    // Here too the enum value is the index of the entry, and ExportOf casts it back.
    question.fields.push_back(Choice(
        "Render", { "Kaleidoscope", "Seamless fill", "Tile" }, static_cast<int>(start.render)));
    DialogField smooth;
    smooth.kind = DialogField::Kind::Check;
    smooth.label = "Smooth edges";
    smooth.checked = start.smooth;
    question.fields.push_back(smooth);
    DialogField file;
    file.kind = DialogField::Kind::SaveFile;
    file.label = "File";
    file.fileName = start.fileName;
    file.question.kind = FileQuestion::Kind::Save;
    file.question.title = "Export the Animation As";
    // Emptied first, so that the dialog offers the video formats alone.
    file.question.extensions.clear();
    for (const VideoFileFormat& format : kVideoFileFormats)
        file.question.extensions.emplace_back(format.extension);
    question.fields.push_back(file);
    return question;
}

// The reverse of ExportQuestion: reads the answers back by their positions.
AnimationExport ExportOf(const std::vector<DialogField>& fields)
{
    AnimationExport settings;
    settings.length = fields[kLength].number;
    settings.unit = fields[kUnit].chosen == 1 ? AnimationExport::Unit::Frames
                                              : AnimationExport::Unit::Seconds;
    settings.framesPerSecond = static_cast<int>(std::lround(fields[kRate].number));
    settings.turns = fields[kTurns].number;
    settings.apexToX = static_cast<float>(fields[kApexToX].number);
    settings.apexToY = static_cast<float>(fields[kApexToY].number);
    // Held to 0 to 2, the entries offered, so that an index such as -1 for no choice becomes the
    // first entry and not an invalid enum value.
    settings.size = static_cast<AnimationExport::Size>(std::clamp(fields[kSize].chosen, 0, 2));
    settings.render
        = static_cast<AnimationExport::Render>(std::clamp(fields[kRender].chosen, 0, 2));
    settings.smooth = fields[kSmooth].checked;
    settings.fileName = fields[kFile].fileName;
    return settings;
}

void ExportEnded(const std::exception_ptr& failure)
{
    // Taken out of the document first, so a late timer tick or a cancel finds no export. The local
    // pointer keeps the timer and the progress window alive until this function is done with them.
    const std::unique_ptr<RunningExport> ended = std::move(Doc().runningExport);
    // Comes before the failure is rethrown, so that the job is ended whatever the outcome.
    EndExportJob();
    ended->ticker->stop();
    ended->progress->Close();
    const std::string shown = ShownFileName(ended->work->fileName);
    // Tested before the failure, so an error that arrives after the user cancelled is not shown.
    if (ended->work->stop.load()) {
        Doc().view.notice = "Export of " + shown + " cancelled";
        return;
    }
    // Removes the "Exporting" text before the error leaves this function.
    Doc().view.notice.clear();
    if (failure)
        std::rethrow_exception(failure);
    Doc().view.notice = "Exported " + shown;
}

} // namespace

int AnimationExport::Frames() const
{
    // 2.5 seconds at 30 frames a second are 75 frames. The result is kept between 1 and 1,000,000,
    // so 0.1 seconds at 1 frame a second still gives one frame.
    const double frames = unit == Unit::Seconds ? length * framesPerSecond : length;
    return static_cast<int>(std::clamp(std::lround(frames), 1L, 1000000L));
}

FrameSize ExportFrameSize(int width, int height, AnimationExport::Size size)
{
    // An empty picture is returned as it is, which also keeps zero out of the divisions below.
    if (size == AnimationExport::Size::Source || width <= 0 || height <= 0)
        return { width, height };
    const bool full = size == AnimationExport::Size::Fit1920x1080;
    const double boxWidth = full ? 1920 : 1280;
    const double boxHeight = full ? 1080 : 720;
    // The smaller ratio makes both sides fit and keeps the proportions: 4000 by 3000 in 1920 by
    // 1080 scales by 0.36 to 1440 by 1080. Smaller pictures are enlarged by the same rule, so 640
    // by 480 also becomes 1440 by 1080.
    const double scale = std::min(boxWidth / width, boxHeight / height);
    // The nearest even length, as H.264's 4:2:0 takes it; a side that
    // fits to a single pixel stays one pixel.
    const auto side = [scale](int length) {
        // A fitted length of 7.2 is halved to 3.6, rounded to 4 and doubled to 8.
        const double fitted = length * scale;
        return fitted < 1.5 ? 1 : static_cast<int>(2 * std::lround(fitted / 2));
    };
    return { side(width), side(height) };
}

std::string ExportProgressText(double elapsedSeconds, int done, int total)
{
    std::string text = "Frame " + std::to_string(done) + " of " + std::to_string(total);
    // The estimate assumes that the remaining frames take as long as those done: 50 of 200 frames
    // in 10 seconds leave 150 at 0.2 seconds, about 30 s. Before the first frame there is no rate
    // to go by, and after the last nothing is left.
    if (done > 0 && done < total)
        text += " \u2014 " + AboutTimeLeft(elapsedSeconds / done * (total - done));
    return text;
}

// All refusals come before BeginExportJob, so a rejected request leaves no job begun and no run in
// the document.
void ExportAnimation(MainWindow& form, const AnimationExport& settings)
{
    if (settings.fileName.empty())
        throw InvalidOperationError("Please name the file the animation is written to");
    const HeldPicture& picture = form.sourceImage->Picture();
    if (!picture.Bitmap())
        throw InvalidOperationError("There is no picture to animate: open one first");
    const bool tile = settings.render == AnimationExport::Render::Tile;
    if (tile && !IsTileFacetCount(Doc().state.facetCount))
        throw InvalidOperationError(kTileNeedsTilingFacets);
    BeginExportJob(settings.fileName);

    auto work = std::make_shared<ExportWork>();
    work->source = CleanSource(form);
    const int width = work->source->Width();
    const int height = work->source->Height();
    work->size = ExportFrameSize(width, height, settings.size);
    // Compared after rounding to even lengths, so even a difference of one pixel leads to scaling.
    work->scaled = work->size.width != width || work->size.height != height;
    work->fileName = settings.fileName;
    work->framesPerSecond = settings.framesPerSecond;
    work->threads = RenderThreads();

    // The wedge as a render would start from it: an apex off the picture
    // would paint only black, so it starts from the picture's centre.
    RenderState wedge = static_cast<const RenderState&>(Doc().state);
    // Works on a copy, so the wedge shown in the window does not move.
    KeepApexInside(wedge, width, height);
    const int w = work->size.width;
    const int h = work->size.height;
    // Positions are scaled from picture pixels to frame pixels, while the rotation and the facet
    // count do not depend on size. Whether the apex moves is decided on the unscaled values, so a
    // target equal to the start keeps it still.
    work->animation = WedgeAnimation {
        .facets = Doc().state.facetCount,
        .apexX = Scaled(wedge.centerX, w, width),
        .apexY = Scaled(wedge.centerY, h, height),
        .rotation = wedge.rotation,
        .frames = settings.Frames(),
        .turns = settings.turns,
        .moveApex = settings.apexToX != wedge.centerX || settings.apexToY != wedge.centerY,
        .apexToX = Scaled(settings.apexToX, w, width),
        .apexToY = Scaled(settings.apexToY, h, height),
        .fill = settings.render == AnimationExport::Render::Fill,
        .tile = tile,
        .tileCell = tile ? ScaledCell(TileCellFor(width, height), w, width) : 0,
        .smooth = settings.smooth,
    };

    // Set up in full before the worker starts, because ExportEnded expects to find it.
    Doc().runningExport = std::make_unique<RunningExport>();
    Doc().runningExport->work = work;
    Doc().runningExport->started = Clock::now();
    Doc().runningExport->progress
        = std::make_unique<ProgressWindow>(&form, "Exporting " + ShownFileName(work->fileName));
    Doc().runningExport->progress->OnCancel = [] { CancelAnimationExport(); };
    Doc().runningExport->ticker = std::make_unique<QTimer>();
    QObject::connect(Doc().runningExport->ticker.get(), &QTimer::timeout, [] {
        // A tick may come when the export has already been taken out of the document, and
        // ShowExportProgress would then have nothing to read.
        if (Doc().runningExport)
            Dispatch(ShowExportProgress);
    });
    Doc().runningExport->ticker->start(kProgressMilliseconds);
    ShowExportProgress();
    Doc().runningExport->progress->Show();
    Doc().view.notice = "Exporting " + ShownFileName(work->fileName) + " \u2026";
    // The lambda holds its own share of the work, so the data stays valid for the worker even if
    // the document lets go of the run.
    RunInBackground([work] { WriteAnimation(*work); }, ExportEnded);
}

AnimationExport DefaultAnimationExport(int width, int height)
{
    AnimationExport settings;
    RenderState wedge = static_cast<const RenderState&>(Doc().state);
    // The same correction as in ExportAnimation, so the suggested end point is the place where the
    // apex will start.
    KeepApexInside(wedge, width, height);
    settings.apexToX = wedge.centerX;
    settings.apexToY = wedge.centerY;
    // A picture larger than full HD is fitted to it: most players and
    // hardware decoders refuse larger videos, and they take long to encode.
    if (width > 1920 || height > 1080)
        settings.size = AnimationExport::Size::Fit1920x1080;
    // The render chosen last and Smooth Edges, as the window shows them.
    settings.render = Doc().view.chosenRender == RenderKind::Fill ? AnimationExport::Render::Fill
        : Doc().view.chosenRender == RenderKind::Tile             ? AnimationExport::Render::Tile
                                                      : AnimationExport::Render::Kaleidoscope;
    settings.smooth = Doc().view.smooth;
    // The name last saved under comes first, then the one in the title; with neither, a file
    // called "kaleidoscope" is suggested in the remembered folder or else the current one.
    const std::string& named = Doc().fileHistory.savedName.empty() ? Doc().fileHistory.titleName
                                                                   : Doc().fileHistory.savedName;
    std::filesystem::path file = named.empty()
        ? std::filesystem::path(Doc().fileHistory.folder.empty()
                  ? std::filesystem::current_path().string()
                  : Doc().fileHistory.folder)
            / "kaleidoscope"
        : std::filesystem::path(named);
    // Swaps an existing extension or adds one, so "flower.jpg" becomes "flower.mp4" in the same
    // folder.
    file.replace_extension(".mp4");
    settings.fileName = file.string();
    return settings;
}

void ExportAnimationChosen(MainWindow& form)
{
    // Checked before the dialog opens, so the user does not fill it in for nothing.
    if (ExportJobRunning() && Doc().runningExport)
        throw InvalidOperationError("Please wait: "
            + ShownFileName(Doc().runningExport->work->fileName) + " is still being exported");
    const HeldPicture& picture = form.sourceImage->Picture();
    const auto answers = AskFields(&form,
        ExportQuestion(DefaultAnimationExport(picture.Width(), picture.Height()), picture.Width(),
            picture.Height()));
    // A dismissed dialog gives no answers, and nothing is started.
    if (answers)
        ExportAnimation(form, ExportOf(*answers));
}

// The pointer is only lent: it is null when no export runs, and it ends with the run in
// ExportEnded.
ProgressWindow* AnimationExportProgress()
{
    return Doc().runningExport ? Doc().runningExport->progress.get() : nullptr;
}

// Only raises the flag and returns at once. The worker notices after its current frame, and
// ExportEnded then closes the progress window; without an export nothing happens.
void CancelAnimationExport()
{
    if (Doc().runningExport)
        Doc().runningExport->work->stop.store(true);
}

} // namespace zentriscal
