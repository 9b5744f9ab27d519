#include "Unit1.h"

#include "kaleidoscope_sweep.h"
#include "main_view.h"

#include <algorithm>
#include <cmath>

namespace zentriscal {

namespace {

// The sweep's view of the main window: Image1 is the source, Image2 the
// kaleidoscope, and the application's pump lets the window live. Before
// each pump it tells Image2 which of its pixels the rows since the last
// pump may have painted, so that a shrunk view of it works out only
// those again, and it reports how far the render has come.
class WindowSweepHost final : public SweepHost
{
public:
    WindowSweepHost(TForm1& form, const RenderState& state)
        : form_(form)
        , state_(state)
    { }
    TCanvas& SourceCanvas() override { return form_.Image1->Canvas(TRect {}); }
    int SourceWidth() override { return form_.Image1->Width(); }
    TCanvas& TargetCanvas() override { return form_.Image2->Canvas(TRect {}); }
    int TargetWidth() override { return form_.Image2->Width(); }
    int TargetHeight() override { return form_.Image2->Height(); }
    void ProcessMessages() override
    {
        MarkPainted();
        const double reach = form_.Image1->Width() / 2;
        const double done = reach > 0 ? std::min(1.0, state_.sweepR / reach) : 1.0;
        // The rows grow longer with r: the work done goes with r squared.
        view.progress = static_cast<int>(100 * done * done);
        Application->ProcessMessages();
    }

    // The rows from the last pump up to the current one land between the
    // circles about the kaleidoscope's centre through the last row's start
    // and through the current row's far end (r / cos of the wedge angle):
    // the box round the outer circle less a square inside the inner one.
    void MarkPainted()
    {
        TImage& target = *form_.Image2;
        const float r = state_.sweepR;
        if (paintedTo_ < 0 || r < paintedTo_) {
            // The first pump (the picture was cleared), or another render
            // started inside this one's pump and moved the sweep.
            target.InvalidatePicture(Rect(0, 0, target.Width(), target.Height()));
        } else {
            const double slope = state_.wedgeSlope;
            const int outer = static_cast<int>(r * std::sqrt(1 + slope * slope)) + 3;
            const int inner = std::max(0, static_cast<int>(paintedTo_ / std::sqrt(2.0)) - 3);
            const int cx = target.Width() / 2;
            const int cy = target.Height() / 2;
            target.InvalidatePicture(Rect(cx - outer, cy - outer, cx + outer + 1, cy - inner));
            target.InvalidatePicture(Rect(cx - outer, cy + inner, cx + outer + 1, cy + outer + 1));
            target.InvalidatePicture(Rect(cx - outer, cy - inner, cx - inner, cy + inner));
            target.InvalidatePicture(Rect(cx + inner, cy - inner, cx + outer + 1, cy + inner));
        }
        paintedTo_ = r;
    }

private:
    TForm1& form_;
    const RenderState& state_;
    float paintedTo_ = -1;
};

// Counts the render as running while it lives, failures included.
class RunningRender
{
public:
    RunningRender()
    {
        ++view.renders;
        view.progress = 0;
    }
    ~RunningRender() { --view.renders; }
    RunningRender(const RunningRender&) = delete;
    RunningRender& operator=(const RunningRender&) = delete;
};

} // namespace

// Renders the kaleidoscope in the kaleidoscope view, with the wedge
// selector's timer off, then returns to the source view. A failure leaves
// the handler without returning: the view stays as it is.
void TForm1::Kaleidoscope1Click(TObject*)
{
    Image2->Show();
    Image1->Hide();
    shared.stopFlag = 0;
    Timer1->SetEnabled(false);

    RunningRender running;
    WindowSweepHost host(*this, shared);
    RunKaleidoscopeSweep(shared, host);
    host.MarkPainted();

    Image1->Show();
    Image2->Hide();
    Timer1->SetEnabled(true);
}

} // namespace zentriscal
