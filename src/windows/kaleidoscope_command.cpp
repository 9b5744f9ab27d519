#include "Unit1.h"

#include "kaleidoscope_sweep.h"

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

    WindowSweepHost host(*this);
    RunKaleidoscopeSweep(shared, host);

    Image1->Show();
    Image2->Hide();
    Timer1->SetEnabled(true);
}

} // namespace zentriscal
