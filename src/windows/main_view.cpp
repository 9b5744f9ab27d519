#include "main_view.h"

#include "facet_counts.h"
#include "main_window.h"
#include "zoom.h"

#include <array>
#include <string>

namespace zentriscal {

MainView view;

namespace {

// The source picture's place on the window (sourceImage at 8, 1): a picture
// that fits beside it is shown at actual size, exactly there.
constexpr int kSourceLeft = 8;
constexpr int kSourceTop = 1;
// Room kept round a fitted picture, so that the kaleidoscope view (kaleidoscopeImage
// at 24, 24) fits as well.
constexpr int kFitMargin = 32;
// The gap between the source picture and the preview in the live view.
constexpr int kLiveGap = 16;

bool LiveLayout(const MainWindow& form)
{
    return view.live && form.sourceImage->Visible();
}

// The zoom both views take now.
double CurrentZoom(const MainWindow& form)
{
    if (!view.fitting)
        return view.zoom;
    if (LiveLayout(form))
        return PreviewZoom(form);
    const int width = form.sourceImage->Width();
    const int height = form.sourceImage->Height();
    const int roomWidth = form.ClientWidth();
    const int roomHeight = form.ClientHeight();
    if (kSourceLeft + width <= roomWidth && kSourceTop + height <= roomHeight)
        return 1;
    return FitZoom(width, height, roomWidth - kFitMargin, roomHeight - kFitMargin);
}

// Zooms both views to zoom, keeping the picture point at viewport position
// (x, y) where it is on the screen.
void ZoomAbout(MainWindow& form, double zoom, int x, int y)
{
    const TImage* anchor = form.sourceImage->Visible() ? form.sourceImage : form.kaleidoscopeImage;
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
void StepFacetCount(MainWindow& form, int step)
{
    const auto& items = form.facetItems;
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

double PreviewZoom(const MainWindow& form)
{
    return FitZoom(form.sourceImage->Width(), form.sourceImage->Height(),
        form.ClientWidth() / 2 - 2 * kSourceLeft, form.ClientHeight() - 2 * kSourceTop);
}

void ArrangeViews(MainWindow& form)
{
    const double zoom = CurrentZoom(form);
    form.sourceImage->SetZoom(zoom);
    form.kaleidoscopeImage->SetZoom(zoom);
    const bool live = LiveLayout(form);
    if (live) {
        // The preview is fitted to its half, whatever the source's zoom.
        const int left = std::max(form.ClientWidth() / 2 + kSourceLeft,
            kSourceLeft + form.sourceImage->ShownWidth() + kLiveGap);
        if (form.previewImage->Left() != left || form.previewImage->Top() != kSourceTop)
            form.previewImage->SetBounds(
                left, kSourceTop, form.previewImage->Width(), form.previewImage->Height());
    }
    if (form.previewImage->Visible() != live)
        form.previewImage->SetVisible(live);
}

void ShowStatus(MainWindow& form)
{
    const TPicture& picture = form.sourceImage->Picture();
    const bool held = picture.Width() > 0 && picture.Height() > 0;
    const int width = held ? picture.Width() : form.sourceImage->Width();
    const int height = held ? picture.Height() : form.sourceImage->Height();
    TStatusBar& bar = *form.statusBar;
    bar.SetPanelText(0, std::to_string(width) + " \u00d7 " + std::to_string(height));
    bar.SetPanelText(1, "Zoom " + ZoomPercent(form.sourceImage->Zoom()));
    bar.SetPanelText(2, "Pointer " + Pair(shared.pointerX, shared.pointerY));
    bar.SetPanelText(3, "Apex " + Pair(shared.centerX, shared.centerY));
    bar.SetPanelText(4, view.notice);
    bar.SetProgressVisible(view.renders > 0);
    bar.SetProgress(view.progress);
}

void ShowFacetCount(MainWindow& form)
{
    const auto& items = form.facetItems;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool current = kFacetCounts[i] == shared.facetCount;
        if (items[i]->Checked() != current)
            items[i]->SetChecked(current);
    }
    if (form.liveItem->Checked() != view.live)
        form.liveItem->SetChecked(view.live);
}

// Runs whenever the screen is brought up to date: after every handler and
// at every pump of a render.
void MainWindow::onApplicationRefresh(TObject*)
{
    ArrangeViews(*this);
    UpdateLivePreview(*this);
    ShowFacetCount(*this);
    ShowStatus(*this);
}

void MainWindow::onResize(TObject*)
{
    ArrangeViews(*this);
}

void MainWindow::onFitToWindowClicked(TObject*)
{
    view.fitting = true;
    ArrangeViews(*this);
}

void MainWindow::onActualSizeClicked(TObject*)
{
    ZoomAbout(*this, 1, 0, 0);
}

void MainWindow::onZoomInClicked(TObject*)
{
    ZoomAbout(*this, ZoomInFrom(sourceImage->Zoom()), ClientWidth() / 2, ClientHeight() / 2);
}

void MainWindow::onZoomOutClicked(TObject*)
{
    ZoomAbout(*this, ZoomOutFrom(sourceImage->Zoom()), ClientWidth() / 2, ClientHeight() / 2);
}

void MainWindow::onLiveClicked(TObject*)
{
    view.live = liveItem->Checked();
    view.fitting = true;
    ArrangeViews(*this);
}

void MainWindow::onFewerFacetsClicked(TObject*)
{
    StepFacetCount(*this, -1);
}

void MainWindow::onMoreFacetsClicked(TObject*)
{
    StepFacetCount(*this, +1);
}

// Ctrl and the wheel zoom about the pointer; the wheel alone scrolls.
void MainWindow::onMouseWheel(
    TObject*, TShiftState Shift, int WheelDelta, int X, int Y, bool& Handled)
{
    if (!(Shift & ssCtrl))
        return;
    Handled = true;
    constexpr int kNotch = 120;
    view.wheelRest += WheelDelta;
    double zoom = sourceImage->Zoom();
    for (; view.wheelRest >= kNotch; view.wheelRest -= kNotch)
        zoom = ZoomInFrom(zoom);
    for (; view.wheelRest <= -kNotch; view.wheelRest += kNotch)
        zoom = ZoomOutFrom(zoom);
    if (zoom != sourceImage->Zoom())
        ZoomAbout(*this, zoom, X - ScrollLeft(), Y - ScrollTop());
}

void MainWindow::onSourceMouseLeave(TObject*)
{
    view.hovering = false;
}

} // namespace zentriscal
