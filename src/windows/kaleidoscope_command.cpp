#include "main_window.h"

#include "engine/kaleidoscope_sweep.h"
#include "main_view.h"
#include "render_command.h"

#include <algorithm>
#include <cmath>

namespace zentriscal {

namespace {

// Tells target that the pixels between the circles of radius inner and
// outer about its centre have changed, as bands of rows: each band's part
// of the ring lies within one span left of the inner circle and one right
// of it (or one span where the band passes the inner circle's top or
// bottom).
void MarkRing(TImage& target, double inner, double outer)
{
    const int cx = target.Width() / 2;
    const int cy = target.Height() / 2;
    const int reach = static_cast<int>(outer) + 1;
    const int band = std::max(8, reach / 16);
    for (int top = -reach; top <= reach; top += band) {
        const int bottom = top + band - 1;
        const double nearest
            = top <= 0 && bottom >= 0 ? 0 : std::min(std::abs(top), std::abs(bottom));
        const double farthest = std::max(std::abs(top), std::abs(bottom));
        const int across
            = static_cast<int>(std::sqrt(std::max(0.0, outer * outer - nearest * nearest))) + 2;
        const int hole = farthest < inner
            ? static_cast<int>(std::sqrt(inner * inner - farthest * farthest)) - 2
            : 0;
        if (hole <= 0) {
            target.InvalidatePicture(Rect(cx - across, cy + top, cx + across + 1, cy + bottom + 1));
        } else {
            target.InvalidatePicture(Rect(cx - across, cy + top, cx - hole, cy + bottom + 1));
            target.InvalidatePicture(
                Rect(cx + hole + 1, cy + top, cx + across + 1, cy + bottom + 1));
        }
    }
}

// The sweep's view of the main window: sourceImage is the source, kaleidoscopeImage the
// kaleidoscope, and the application's pump lets the window live. Before
// each pump it tells kaleidoscopeImage which of its pixels the rows since the last
// pump may have painted, so that a shrunk view of it works out only
// those again, and it reports how far the render has come.
class WindowSweepHost final : public SweepHost
{
public:
    WindowSweepHost(MainWindow& form, const RenderState& state)
        : form_(form)
        , state_(state)
    { }
    Canvas& SourceCanvas() override { return form_.sourceImage->PictureCanvas(PixelRect {}); }
    int SourceWidth() override { return form_.sourceImage->Width(); }
    Canvas& TargetCanvas() override { return form_.kaleidoscopeImage->PictureCanvas(PixelRect {}); }
    int TargetWidth() override { return form_.kaleidoscopeImage->Width(); }
    int TargetHeight() override { return form_.kaleidoscopeImage->Height(); }
    void ProcessMessages() override
    {
        // Every few pumps: the rings of neighbouring pumps overlap, and a
        // repaint between two marks shows the rest one mark later.
        if (++pumps_ % kPumpsPerMark == 0)
            MarkPainted();
        // The sweep reaches half the source width, truncated.
        const int reach = form_.sourceImage->Width() / 2;
        const double done
            = reach > 0 ? std::min(1.0, static_cast<double>(state_.sweepR) / reach) : 1.0;
        // The rows grow longer with r: the work done goes with r squared.
        view.progress = static_cast<int>(100 * done * done);
        Application->ProcessMessages();
    }

    // The rows from the last pump up to the current one land between the
    // circles about the kaleidoscope's centre through the last row's start
    // and through the current row's far end (r / cos of the wedge angle).
    void MarkPainted()
    {
        TImage& target = *form_.kaleidoscopeImage;
        const float r = state_.sweepR;
        if (r < paintedTo_) {
            // Another render started inside this one's pump and moved the
            // sweep.
            target.InvalidatePicture(Rect(0, 0, target.Width(), target.Height()));
        } else {
            const double slope = state_.wedgeSlope;
            MarkRing(target, paintedTo_ - 2.0, r * std::sqrt(1 + slope * slope) + 2.0);
        }
        paintedTo_ = r;
    }

private:
    MainWindow& form_;
    const RenderState& state_;
    float paintedTo_ = 0;
    int pumps_ = 0;
    static constexpr int kPumpsPerMark = 3;
};

} // namespace

// Renders the kaleidoscope in the kaleidoscope view, with the wedge
// selector's timer off, then returns to the source view. A failure leaves
// the handler without returning: the view stays as it is.
void MainWindow::onKaleidoscopeClicked(TObject*)
{
    view.fillChosen = false;
    RunRenderCommand(*this, "Kaleidoscope", "Kaleidoscope done: F3 shows it", [this] {
        // The sweep starts by clearing the whole picture.
        kaleidoscopeImage->InvalidatePicture(
            Rect(0, 0, kaleidoscopeImage->Width(), kaleidoscopeImage->Height()));
        WindowSweepHost host(*this, shared);
        RunKaleidoscopeSweep(shared, host);
        host.MarkPainted();
    });
}

} // namespace zentriscal
