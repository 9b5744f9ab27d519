#include "main_view.h"

#include "Unit1.h"
#include "zoom.h"

#include <array>
#include <string>

namespace zentriscal {

MainView view;

namespace {

// The source picture's place on the window (Image1 at 8, 1): a picture
// that fits beside it is shown at actual size, exactly there.
constexpr int kSourceLeft = 8;
constexpr int kSourceTop = 1;
// Room kept round a fitted picture, so that the kaleidoscope view (Image2
// at 24, 24) fits as well.
constexpr int kFitMargin = 32;
// The gap between the source picture and the preview in the live view.
constexpr int kLiveGap = 16;

constexpr std::array<int, 8> kFacetCounts { 6, 8, 10, 12, 14, 16, 18, 20 };

std::array<TMenuItem*, 8> FacetItems(TForm1& form)
{
    return { form.N61, form.N81, form.N101, form.N121, form.N141, form.N161, form.N181, form.N201 };
}

bool LiveLayout(const TForm1& form)
{
    return view.live && form.Image1->Visible();
}

// The zoom both views take now.
double CurrentZoom(const TForm1& form)
{
    if (!view.fitting)
        return view.zoom;
    if (LiveLayout(form))
        return PreviewZoom(form);
    const int width = form.Image1->Width();
    const int height = form.Image1->Height();
    const int roomWidth = form.ClientWidth();
    const int roomHeight = form.ClientHeight();
    if (kSourceLeft + width <= roomWidth && kSourceTop + height <= roomHeight)
        return 1;
    return FitZoom(width, height, roomWidth - kFitMargin, roomHeight - kFitMargin);
}

// Zooms both views to zoom, keeping the picture point at viewport position
// (x, y) where it is on the screen.
void ZoomAbout(TForm1& form, double zoom, int x, int y)
{
    const TImage* anchor = form.Image1->Visible() ? form.Image1 : form.Image2;
    const auto pictureAt = [](int offset, int left, int length, int shown) {
        return shown > 0 ? static_cast<double>(offset - left) * length / shown : 0.0;
    };
    const double pictureX
        = pictureAt(x + form.ScrollLeft(), anchor->Left(), anchor->Width(), anchor->ShownWidth());
    const double pictureY
        = pictureAt(y + form.ScrollTop(), anchor->Top(), anchor->Height(), anchor->ShownHeight());
    view.fitting = false;
    view.zoom = zoom;
    ArrangeViews(form);
    const auto screenAt = [](double picture, int left, int length, int shown) {
        return length > 0 ? left + static_cast<int>(picture * shown / length) : left;
    };
    form.ScrollTo(screenAt(pictureX, anchor->Left(), anchor->Width(), anchor->ShownWidth()) - x,
        screenAt(pictureY, anchor->Top(), anchor->Height(), anchor->ShownHeight()) - y);
}

// Sets the facet count one step from where it is, as its menu item does.
void StepFacetCount(TForm1& form, int step)
{
    const auto items = FacetItems(form);
    for (std::size_t i = 0; i < kFacetCounts.size(); ++i) {
        if (kFacetCounts[i] != shared.facetCount)
            continue;
        const auto next = static_cast<std::ptrdiff_t>(i) + step;
        if (next >= 0 && next < static_cast<std::ptrdiff_t>(items.size()))
            items[static_cast<std::size_t>(next)]->Click();
        return;
    }
}

std::string Pair(float x, float y)
{
    return std::to_string(static_cast<long>(x)) + ", " + std::to_string(static_cast<long>(y));
}

} // namespace

double PreviewZoom(const TForm1& form)
{
    return FitZoom(form.Image1->Width(), form.Image1->Height(),
        form.ClientWidth() / 2 - 2 * kSourceLeft, form.ClientHeight() - 2 * kSourceTop);
}

void ArrangeViews(TForm1& form)
{
    const double zoom = CurrentZoom(form);
    form.Image1->SetZoom(zoom);
    form.Image2->SetZoom(zoom);
    const bool live = LiveLayout(form);
    if (live) {
        // The preview is fitted to its half, whatever the source's zoom.
        const int left = std::max(form.ClientWidth() / 2 + kSourceLeft,
            kSourceLeft + form.Image1->ShownWidth() + kLiveGap);
        if (form.Image3->Left() != left || form.Image3->Top() != kSourceTop)
            form.Image3->SetBounds(left, kSourceTop, form.Image3->Width(), form.Image3->Height());
    }
    if (form.Image3->Visible() != live)
        form.Image3->SetVisible(live);
}

void ShowStatus(TForm1& form)
{
    const TPicture& picture = form.Image1->Picture();
    const bool held = picture.Width() > 0 && picture.Height() > 0;
    const int width = held ? picture.Width() : form.Image1->Width();
    const int height = held ? picture.Height() : form.Image1->Height();
    TStatusBar& bar = *form.StatusBar1;
    bar.SetPanelText(0, std::to_string(width) + " \u00d7 " + std::to_string(height));
    bar.SetPanelText(1, "Zoom " + ZoomPercent(form.Image1->Zoom()));
    bar.SetPanelText(2, "Pointer " + Pair(shared.pointerX, shared.pointerY));
    bar.SetPanelText(3, "Apex " + Pair(shared.centerX, shared.centerY));
    bar.SetProgressVisible(view.renders > 0);
    bar.SetProgress(view.progress);
}

void ShowFacetCount(TForm1& form)
{
    const auto items = FacetItems(form);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool current = kFacetCounts[i] == shared.facetCount;
        if (items[i]->Checked() != current)
            items[i]->SetChecked(current);
    }
    if (form.Live1->Checked() != view.live)
        form.Live1->SetChecked(view.live);
}

// Runs whenever the screen is brought up to date: after every handler and
// at every pump of a render.
void TForm1::ApplicationRefresh(TObject*)
{
    ArrangeViews(*this);
    UpdateLivePreview(*this);
    ShowFacetCount(*this);
    ShowStatus(*this);
}

void TForm1::FormResize(TObject*)
{
    ArrangeViews(*this);
}

void TForm1::FittoWindow1Click(TObject*)
{
    view.fitting = true;
    ArrangeViews(*this);
}

void TForm1::ActualSize1Click(TObject*)
{
    ZoomAbout(*this, 1, 0, 0);
}

void TForm1::ZoomIn1Click(TObject*)
{
    ZoomAbout(*this, ZoomInFrom(Image1->Zoom()), ClientWidth() / 2, ClientHeight() / 2);
}

void TForm1::ZoomOut1Click(TObject*)
{
    ZoomAbout(*this, ZoomOutFrom(Image1->Zoom()), ClientWidth() / 2, ClientHeight() / 2);
}

void TForm1::Live1Click(TObject*)
{
    view.live = Live1->Checked();
    view.fitting = true;
    ArrangeViews(*this);
}

void TForm1::FewerFacets1Click(TObject*)
{
    StepFacetCount(*this, -1);
}

void TForm1::MoreFacets1Click(TObject*)
{
    StepFacetCount(*this, +1);
}

// Ctrl and the wheel zoom about the pointer; the wheel alone scrolls.
void TForm1::FormMouseWheel(
    TObject*, TShiftState Shift, int WheelDelta, int X, int Y, bool& Handled)
{
    if (!(Shift & ssCtrl))
        return;
    Handled = true;
    constexpr int kNotch = 120;
    view.wheelRest += WheelDelta;
    double zoom = Image1->Zoom();
    for (; view.wheelRest >= kNotch; view.wheelRest -= kNotch)
        zoom = ZoomInFrom(zoom);
    for (; view.wheelRest <= -kNotch; view.wheelRest += kNotch)
        zoom = ZoomOutFrom(zoom);
    if (zoom != Image1->Zoom())
        ZoomAbout(*this, zoom, X - ScrollLeft(), Y - ScrollTop());
}

void TForm1::Image1MouseLeave(TObject*)
{
    view.hovering = false;
}

} // namespace zentriscal
