/*
 * Builds the main window in its constructor and answers its menu, mouse and show events. Most
 * handlers only change flags, visibility or the timer: the drawing code reads the facet count, and
 * setting the stop flag asks a render to end. A newly loaded picture takes one path:
 * LoadSourcePicture fills Image1, checks CheckBox1 and shows the window, and FormShow sees the
 * check and copies the picture into Image2. Timer1 turns and redraws the wedge outline, so the
 * handlers switch it off when the source picture leaves the screen and on when it returns.
 * FormCreate sets the starting values that the other handlers rely on.
 */
#include "Unit1.h"

#include "Unit2.h"
#include "dispatch.h"
#include "event_binding.h"
#include "main_view.h"
#include "main_window_icon.h"
#include "process_exit.h"

#include <unistd.h>

#include <string>

namespace zentriscal {

namespace {

// Gives the item its name and caption but no parent menu: the constructor adds each one to its
// menu afterwards, and that order is the order shown.
TMenuItem* NewMenuItem(TForm1* form, const char* name, const char* caption)
{
    auto* item = new TMenuItem(form);
    item->Name = name;
    item->SetCaption(caption);
    return item;
}

// Same as above with a shortcut, written as key text such as "Ctrl+0" or "[".
TMenuItem* NewMenuItem(TForm1* form, const char* name, const char* caption, const char* key)
{
    TMenuItem* item = NewMenuItem(form, name, caption);
    item->SetShortCut(key);
    return item;
}

} // namespace

// The main window's form description: components, their properties and the
// handlers bound to their events.
TForm1::TForm1(TApplication* owner)
    : TForm(owner)
{
    Name = "Form1";
    SetCaption("Zentriscal");
    SetBounds(203, 120, 435, 300);
    SetWindowState(wsMaximized);
    SetIcon16(kMainWindowIcon);

    MainMenu1 = new TMainMenu(this);
    LoadSave1 = NewMenuItem(this, "LoadSave1", "Load/Save");
    Kaleidoscope1 = NewMenuItem(this, "Kaleidoscope1", "Kaleidoscope");
    facets1 = NewMenuItem(this, "facets1", "facets?");
    Stop1 = NewMenuItem(this, "Stop1", "Stop");
    ShowSource1 = NewMenuItem(this, "ShowSource1", "ShowSource");
    ShowKaleid1 = NewMenuItem(this, "ShowKaleid1", "ShowKaleid");
    N61 = NewMenuItem(this, "N61", "6");
    N81 = NewMenuItem(this, "N81", "8");
    N101 = NewMenuItem(this, "N101", "10");
    N121 = NewMenuItem(this, "N121", "12");
    N141 = NewMenuItem(this, "N141", "14");
    N161 = NewMenuItem(this, "N161", "16");
    N181 = NewMenuItem(this, "N181", "18");
    N201 = NewMenuItem(this, "N201", "20");
    Xfer2Source1 = NewMenuItem(this, "Xfer2Source1", "Xfer2Source");
    Help1 = NewMenuItem(this, "Help1", "Help");
    N1 = NewMenuItem(this, "N1", "-");
    FewerFacets1 = NewMenuItem(this, "FewerFacets1", "Fewer Facets", "[");
    MoreFacets1 = NewMenuItem(this, "MoreFacets1", "More Facets", "]");
    for (TMenuItem* count :
        { N61, N81, N101, N121, N141, N161, N181, N201, N1, FewerFacets1, MoreFacets1 })
        facets1->Add(count);
    View1 = NewMenuItem(this, "View1", "View");
    FittoWindow1 = NewMenuItem(this, "FittoWindow1", "Fit to Window", "Ctrl+0");
    ActualSize1 = NewMenuItem(this, "ActualSize1", "Actual Size", "Ctrl+1");
    ZoomIn1 = NewMenuItem(this, "ZoomIn1", "Zoom In", "Ctrl++");
    ZoomIn1->AddSecondaryShortCut("Ctrl+=");
    ZoomOut1 = NewMenuItem(this, "ZoomOut1", "Zoom Out", "Ctrl+-");
    N2 = NewMenuItem(this, "N2", "-");
    Live1 = NewMenuItem(this, "Live1", "Live", "Ctrl+L");
    Live1->SetAutoCheck(true);
    for (TMenuItem* item : { FittoWindow1, ActualSize1, ZoomIn1, ZoomOut1, N2, Live1 })
        View1->Add(item);
    // These items were made without a key because they were created in a block of their own; their
    // shortcuts are set here instead.
    LoadSave1->SetShortCut("Ctrl+O");
    Kaleidoscope1->SetShortCut("F5");
    Stop1->SetShortCut("Esc");
    ShowSource1->SetShortCut("F2");
    ShowKaleid1->SetShortCut("F3");
    Xfer2Source1->SetShortCut("Ctrl+T");
    Help1->SetShortCut("F1");
    for (TMenuItem* item : { LoadSave1, Kaleidoscope1, facets1, Stop1, ShowSource1, ShowKaleid1,
             Xfer2Source1, Help1, View1 })
        MainMenu1->Add(item);

    Image1 = new TImage(this);
    Image1->Name = "Image1";
    Image1->SetBounds(8, 1, 241, 97);
    Image2 = new TImage(this);
    Image2->Name = "Image2";
    Image2->SetBounds(24, 24, 185, 105);
    Image2->SetEnabled(false);
    CheckBox1 = new TCheckBox(this);
    CheckBox1->Name = "CheckBox1";
    CheckBox1->SetBounds(288, 8, 17, 17);
    CheckBox1->SetCaption("CheckBox1");
    CheckBox1->SetVisible(false);
    CheckBox1->SetChecked(false);
    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    Timer1->SetEnabled(false);
    Timer1->SetInterval(1);
    // Image3 starts hidden, disabled and without bounds of its own; it takes its size from the
    // picture put into it.
    Image3 = new TImage(this);
    Image3->Name = "Image3";
    Image3->SetEnabled(false);
    Image3->SetAutoSize(true);
    Image3->Hide();
    StatusBar1 = new TStatusBar(this);
    StatusBar1->Name = "StatusBar1";
    StatusBar1->SetPanelCount(4);
    StatusBar1->SetButtonCaption("Stop (Esc)");

    // The events are bound after all components exist, because the lines below dereference the
    // component pointers. A new component has to be created above this point before its handler
    // can be attached.
    OnActivate = Bind(this, &TForm1::FormActivate);
    OnClick = Bind(this, &TForm1::FormClick);
    OnClose = Bind(this, &TForm1::FormClose);
    OnCreate = Bind(this, &TForm1::FormCreate);
    OnMouseDown = Bind(this, &TForm1::FormMouseDown);
    OnMouseMove = Bind(this, &TForm1::FormMouseMove);
    OnShow = Bind(this, &TForm1::FormShow);
    Image1->OnMouseDown = Bind(this, &TForm1::Image1MouseDown);
    Image1->OnMouseMove = Bind(this, &TForm1::Image1MouseMove);
    Image1->OnMouseUp = Bind(this, &TForm1::Image1MouseUp);
    Image2->OnClick = Bind(this, &TForm1::Image2Click);
    Timer1->OnTimer = Bind(this, &TForm1::Timer1Timer);
    LoadSave1->OnClick = Bind(this, &TForm1::LoadSave1Click);
    Kaleidoscope1->OnClick = Bind(this, &TForm1::Kaleidoscope1Click);
    Stop1->OnClick = Bind(this, &TForm1::Stop1Click);
    ShowSource1->OnClick = Bind(this, &TForm1::ShowSource1Click);
    ShowKaleid1->OnClick = Bind(this, &TForm1::ShowKaleid1Click);
    N61->OnClick = Bind(this, &TForm1::N61Click);
    N81->OnClick = Bind(this, &TForm1::N81Click);
    N101->OnClick = Bind(this, &TForm1::N101Click);
    N121->OnClick = Bind(this, &TForm1::N121Click);
    N141->OnClick = Bind(this, &TForm1::N141Click);
    N161->OnClick = Bind(this, &TForm1::N161Click);
    N181->OnClick = Bind(this, &TForm1::N181Click);
    N201->OnClick = Bind(this, &TForm1::N201Click);
    Xfer2Source1->OnClick = Bind(this, &TForm1::Xfer2Source1Click);
    Help1->OnClick = Bind(this, &TForm1::Help1Click);
    OnDropFiles = Bind(this, &TForm1::FormDropFiles);
    FewerFacets1->OnClick = Bind(this, &TForm1::FewerFacets1Click);
    MoreFacets1->OnClick = Bind(this, &TForm1::MoreFacets1Click);
    FittoWindow1->OnClick = Bind(this, &TForm1::FittoWindow1Click);
    ActualSize1->OnClick = Bind(this, &TForm1::ActualSize1Click);
    ZoomIn1->OnClick = Bind(this, &TForm1::ZoomIn1Click);
    ZoomOut1->OnClick = Bind(this, &TForm1::ZoomOut1Click);
    Live1->OnClick = Bind(this, &TForm1::Live1Click);
    OnResize = Bind(this, &TForm1::FormResize);
    OnMouseWheel = Bind(this, &TForm1::FormMouseWheel);
    Image1->OnMouseLeave = Bind(this, &TForm1::Image1MouseLeave);
    // The button in the status bar shares the handler of the Stop menu item, so both ways of
    // stopping stay the same.
    StatusBar1->OnButtonClick = Bind(this, &TForm1::Stop1Click);
}

// This handler and the seven after it only store the count; nothing is redrawn here. DrawWedge
// divides the full turn by the count each time it runs, so with 6 the next outline opens to about
// 1.047 radians, and with 20 to about 0.314.
void TForm1::N61Click(TObject*)
{
    shared.facetCount = 6;
}
void TForm1::N81Click(TObject*)
{
    shared.facetCount = 8;
}
void TForm1::N101Click(TObject*)
{
    shared.facetCount = 10;
}
void TForm1::N121Click(TObject*)
{
    shared.facetCount = 12;
}
void TForm1::N141Click(TObject*)
{
    shared.facetCount = 14;
}
void TForm1::N161Click(TObject*)
{
    shared.facetCount = 16;
}
void TForm1::N181Click(TObject*)
{
    shared.facetCount = 18;
}
void TForm1::N201Click(TObject*)
{
    shared.facetCount = 20;
}

void TForm1::FormCreate(TObject*)
{
    // Cleared so that the first FormShow does not take the empty start for a newly loaded picture.
    CheckBox1->SetChecked(false);
    // A directory that does not fit the buffer leaves startDir empty.
    if (!getcwd(shared.startDir, sizeof shared.startDir))
        shared.startDir[0] = '\0';
    shared.stopFlag = 1;
    // The count must not be zero before the timer first runs, since DrawWedge divides by it. 14
    // gives an outline of about 0.449 radians.
    shared.facetCount = 14;
    Image1->SetAutoSize(true);
    Image2->SetAutoSize(true);
    Image1->Show();
    Image2->Hide();
    view = {};
    ResetLivePreview();
    // This event belongs to the application and not to the form, so it is bound here and not among
    // the constructor's bindings.
    Application->OnRefresh = Bind(this, &TForm1::ApplicationRefresh);
}

// Runs each time the window is shown, and is also called directly by LoadSourcePicture when the
// window is already visible, so it must stay correct when repeated.
void TForm1::FormShow(TObject*)
{
    Image2->SetWidth(Image1->Width());
    Image2->SetHeight(Image1->Height());
    // CheckBox1 works as a one-time signal. Clearing it before the copy means that coming back
    // from the Load/Save window without a new picture keeps the kaleidoscope picture, the
    // remembered outline and the zoom as they were.
    if (CheckBox1->Checked()) {
        CheckBox1->SetChecked(false);
        Image2->Picture().Assign(Image1->Picture());
        // A new source picture holds no outline yet: the next drawing of
        // the outline must not erase the one remembered from the old picture.
        shared.outlineFresh = 1;
        // A new picture is fitted to the window when it is larger.
        view.fitting = true;
    }
    // LoadSave1Click and ShowKaleid1Click switch the timer off; showing the window is what starts
    // the wedge again.
    Timer1->SetEnabled(true);
}

void TForm1::FormActivate(TObject*)
{
    Image2->SetWidth(Image1->Width());
    Image2->SetHeight(Image1->Height());
}

// The close action is left as it came in: closing the main window goes straight to EndProcessNow
// with status 0.
void TForm1::FormClose(TObject*, TCloseAction&)
{
    EndProcessNow(0);
}

// A press on the form sets the same flag as Stop. A full click also reaches FormClick, which does
// no harm because setting the flag twice equals setting it once.
void TForm1::FormMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    shared.stopFlag = 1;
}

void TForm1::FormClick(TObject*)
{
    shared.stopFlag = 1;
}

void TForm1::Image2Click(TObject*)
{
    shared.stopFlag = 1;
}

// Moving over the form outside Image1 leaves the wedge where it is; the pointer position is stored
// by Image1MouseMove.
void TForm1::FormMouseMove(TObject*, TShiftState, int, int)
{ }

void TForm1::Stop1Click(TObject*)
{
    shared.stopFlag = 1;
}

// Stops a render before its picture is hidden, then restarts the timer so that the wedge can be
// chosen again.
void TForm1::ShowSource1Click(TObject*)
{
    shared.stopFlag = 1;
    Image1->Show();
    Image2->Hide();
    Timer1->SetEnabled(true);
}

// The stop flag is left alone here, so a render under way can go on while its picture is looked
// at. The timer goes off first, so no tick draws an outline into the hidden source picture.
void TForm1::ShowKaleid1Click(TObject*)
{
    Timer1->SetEnabled(false);
    Image1->Hide();
    Image2->Show();
}

// Makes the result the next source. Which picture is visible does not change, and neither does the
// timer.
void TForm1::Xfer2Source1Click(TObject*)
{
    Image1->Picture().Assign(Image2->Picture());
    // The new source picture holds no outline: draw the next one afresh.
    shared.outlineFresh = 1;
}

void TForm1::Help1Click(TObject*)
{
    // The two parts are joined with no separator between them, so the suffix has to bring its own.
    // The folder is the one FormCreate recorded, so a later change of the working directory does
    // not move the help file.
    const std::string helpPath = std::string(shared.startDir) + shared.helpFileSuffix;
    Application->HelpFile = helpPath;
    Application->HelpCommand(HELP_CONTENTS, 0);
}

void TForm1::FormDropFiles(TObject*, const std::vector<std::string>& Files)
{
    // One picture at a time: the first file dropped.
    if (!Files.empty())
        LoadSourcePicture(Files.front());
}

void LoadSourcePicture(const std::string& fileName)
{
    // Loading comes first because it is the step that can throw: a failure leaves before the check
    // mark, the stop flag or either window has been touched.
    shared.Form1->Image1->Picture().LoadFromFile(fileName);
    // Must be set before the window's show steps run below, as FormShow copies the picture only
    // when it finds the mark.
    shared.Form1->CheckBox1->SetChecked(true);
    // The new picture is for choosing a wedge on, whichever view was showing.
    shared.stopFlag = 1;
    shared.Form1->Image1->Show();
    shared.Form1->Image2->Hide();
    // Showing the window runs its show steps; a window already shown (a
    // drop) runs them here.
    if (shared.Form1->Visible())
        shared.Form1->FormShow(shared.Form1);
    else
        shared.Form1->Show();
    // Hidden last, when the main window is already up. Form2 starts as null, so the Load/Save
    // window must have been created before any picture is loaded.
    Form2->Hide();
}

void OpenStartPicture(const std::string& fileName)
{
    // The name is captured by reference, so it has to stay alive until Dispatch has run the load.
    Dispatch([&] { LoadSourcePicture(fileName); });
}

void TForm1::LoadSave1Click(TObject*)
{
    // The stop is requested and the timer halted before messages are processed, so that waiting
    // events are handled with both already in effect.
    shared.stopFlag = 1;
    Timer1->SetEnabled(false);
    Application->ProcessMessages();
    // The new window appears before the old one goes, so one of the two stays on screen. FormShow
    // restarts the timer on the way back.
    Form2->Show();
    shared.Form1->Hide();
}

} // namespace zentriscal
