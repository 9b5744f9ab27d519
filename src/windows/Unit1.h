#pragma once

#include "application.h"
#include "forms.h"
#include "image.h"
#include "menus.h"
#include "shared_state.h"
#include "status_bar.h"
#include "timer.h"

#include <string>
#include <vector>

namespace zentriscal {

// The main window: the source picture Image1, the kaleidoscope picture
// Image2, the menu bar with every command, the hidden new-source flag
// CheckBox1 and the wedge selector's timer Timer1; beside them the View
// menu (zoom and the live preview Image3 beside the source) and the status
// bar StatusBar1. Its handlers share state only through the SharedState of
// shared_state.h and the MainView of main_view.h.
class TForm1 : public TForm
{
public:
    explicit TForm1(TApplication* owner);

    TMainMenu* MainMenu1;
    TMenuItem* LoadSave1;
    TMenuItem* Kaleidoscope1;
    TMenuItem* facets1;
    TMenuItem* Stop1;
    TMenuItem* ShowSource1;
    TMenuItem* ShowKaleid1;
    TMenuItem* N61;
    TMenuItem* N81;
    TMenuItem* N101;
    TMenuItem* N121;
    TMenuItem* N141;
    TMenuItem* N161;
    TMenuItem* N181;
    TMenuItem* N201;
    TMenuItem* Xfer2Source1;
    TImage* Image1;
    TImage* Image2;
    TTimer* Timer1;
    TMenuItem* Help1;
    TCheckBox* CheckBox1;
    TMenuItem* N1;
    TMenuItem* FewerFacets1;
    TMenuItem* MoreFacets1;
    TMenuItem* View1;
    TMenuItem* FittoWindow1;
    TMenuItem* ActualSize1;
    TMenuItem* ZoomIn1;
    TMenuItem* ZoomOut1;
    TMenuItem* N2;
    TMenuItem* Live1;
    TImage* Image3;
    TStatusBar* StatusBar1;

    void N61Click(TObject* Sender);
    void N81Click(TObject* Sender);
    void N101Click(TObject* Sender);
    void N121Click(TObject* Sender);
    void N141Click(TObject* Sender);
    void N161Click(TObject* Sender);
    void N181Click(TObject* Sender);
    void N201Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Stop1Click(TObject* Sender);
    void ShowSource1Click(TObject* Sender);
    void ShowKaleid1Click(TObject* Sender);
    void LoadSave1Click(TObject* Sender);
    void Xfer2Source1Click(TObject* Sender);
    void Kaleidoscope1Click(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormShow(TObject* Sender);
    void Image2Click(TObject* Sender);
    void Help1Click(TObject* Sender);
    void FormDropFiles(TObject* Sender, const std::vector<std::string>& Files);
    void FewerFacets1Click(TObject* Sender);
    void MoreFacets1Click(TObject* Sender);
    void FittoWindow1Click(TObject* Sender);
    void ActualSize1Click(TObject* Sender);
    void ZoomIn1Click(TObject* Sender);
    void ZoomOut1Click(TObject* Sender);
    void Live1Click(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormMouseWheel(
        TObject* Sender, TShiftState Shift, int WheelDelta, int X, int Y, bool& Handled);
    void Image1MouseLeave(TObject* Sender);
    void ApplicationRefresh(TObject* Sender);

    // Draws the wedge outline at the pointer into the source picture.
    void DrawWedgeOnSource();
};

// What a completed Load does, for every way of opening a picture file (the
// Load/Save window, the command line, a file dropped on the main window):
// the file becomes the source picture, CheckBox1 is checked, and the main
// window shows the new picture in the source view with the wedge active (a
// render under way stops), running its show steps, which copy the picture
// into the kaleidoscope picture; then the Load/Save window is hidden. A file
// that cannot be loaded changes nothing and propagates its failure.
void LoadSourcePicture(const std::string& fileName);

// The entry point's load of the picture named on its command line, before
// the message loop: a failure is shown in the standard display, and the
// program starts without a picture.
void OpenStartPicture(const std::string& fileName);

} // namespace zentriscal
