#include "Unit1.h"

#include "kaleidoscope_sweep.h"
#include "wedge_outline.h"

#include <cstdint>

namespace zentriscal {

namespace {

// The sweep's view of the main window: Image1 is the source, Image2 the
// kaleidoscope, and the application's pump lets the window live.
class WindowSweepHost final : public SweepHost
{
public:
    explicit WindowSweepHost(TForm1& form)
        : form_(form)
    { }
    TCanvas& SourceCanvas() override { return form_.Image1->Canvas(); }
    int SourceWidth() override { return form_.Image1->Width(); }
    TCanvas& TargetCanvas() override { return form_.Image2->Canvas(); }
    int TargetWidth() override { return form_.Image2->Width(); }
    int TargetHeight() override { return form_.Image2->Height(); }
    void ProcessMessages() override { Application->ProcessMessages(); }

private:
    TForm1& form_;
};

// The wedge outline is a view aid, not part of the source picture: while a
// render samples the picture, the outline is taken out of it, and put back
// when the render ends (however it ends) if the picture is still the same
// one and no outline was drawn meanwhile. While it is out, the outline
// counts as fresh, so that one drawn meanwhile (the source view shown inside
// the render's pump) erases nothing. A render started inside this one finds
// the outline already out.
class OutlineTakenOut
{
public:
    explicit OutlineTakenOut(TForm1& form)
        : picture_(form.Image1->Picture())
        , canvas_(form.Image1)
    {
        if (shared.outlineDrawnIn.picture != &picture_
            || shared.outlineDrawnIn.generation != picture_.Generation() || !picture_.Bitmap())
            return;
        generation_ = picture_.Generation();
        ComplementLastOutline(shared, canvas_->Canvas());
        shared.outlineDrawnIn = {};
        freshBefore_ = shared.outlineFresh;
        shared.outlineFresh = 1;
        takenOut_ = true;
    }
    ~OutlineTakenOut()
    {
        const bool untouched = shared.outlineDrawnIn.picture == nullptr
            && picture_.Generation() == generation_ && picture_.Bitmap();
        if (!takenOut_ || !untouched)
            return;
        ComplementLastOutline(shared, canvas_->Canvas());
        shared.outlineDrawnIn = { &picture_, generation_ };
        shared.outlineFresh = freshBefore_;
    }
    OutlineTakenOut(const OutlineTakenOut&) = delete;
    OutlineTakenOut& operator=(const OutlineTakenOut&) = delete;

private:
    TPicture& picture_;
    TImage* canvas_;
    std::uint64_t generation_ = 0;
    std::int32_t freshBefore_ = 0;
    bool takenOut_ = false;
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

    {
        const OutlineTakenOut cleanSource(*this);
        WindowSweepHost host(*this);
        RunKaleidoscopeSweep(shared, host);
    }

    Image1->Show();
    Image2->Hide();
    Timer1->SetEnabled(true);
}

} // namespace zentriscal
