#include "main_view.h"

#include "document.h"
#include "engine/facet_counts.h"
#include "engine/pixel_index.h"
#include "engine/tile_fold.h"
#include "main_window.h"
#include "picture_history_commands.h"
#include "render_command.h"
#include "view_layout.h"
#include "zoom.h"

#include <QAction>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace zentriscal {

namespace {

// Room kept on each side of a picture fitted to the window, and between
// Live's two pictures.
constexpr int kFitMargin = 8;
constexpr int kLiveGap = 8;

bool LiveLayout(const MainWindow& form)
{
    return Doc().view.live && form.sourceImage->Visible();
}

LiveArrangement LiveArrangementOf(const MainWindow& form)
{
    return ArrangeLive(form.sourceImage->Width(), form.sourceImage->Height(), form.ClientWidth(),
        form.ClientHeight(), kLiveGap);
}

// The zoom both views take now: a picture that fits the view is shown at
// actual size, a larger one fitted with a margin round it.
double CurrentZoom(const MainWindow& form)
{
    if (!Doc().view.fitting)
        return Doc().view.zoom;
    if (LiveLayout(form))
        return PreviewZoom(form);
    const int width = form.sourceImage->Width();
    const int height = form.sourceImage->Height();
    const int roomWidth = form.ClientWidth();
    const int roomHeight = form.ClientHeight();
    if (width <= roomWidth && height <= roomHeight)
        return 1;
    return FitZoom(width, height, roomWidth - 2 * kFitMargin, roomHeight - 2 * kFitMargin);
}

void PlaceControl(PictureView& image, int left, int top)
{
    if (image.Left() != left || image.Top() != top)
        image.SetBounds(left, top, image.Width(), image.Height());
}

// The picture the view is showing: the one zooming keeps in place.
PictureView& ShownImage(MainWindow& form)
{
    return form.sourceImage->Visible() ? *form.sourceImage : *form.kaleidoscopeImage;
}

// Zooms both views to zoom, keeping the picture point under viewport
// position (x, y) there as far as scrolling can: a picture larger than the
// view is scrolled, a smaller one stays in the view's middle. Zooming about
// the view's middle keeps the point in the middle of the view as it is
// after the zoom (scroll bars that come or go move the middle).
void ZoomAbout(MainWindow& form, double zoom, int x, int y, bool aboutMiddle = false)
{
    const PictureView& anchor = ShownImage(form);
    const auto pictureAt = [](int offset, int length, int shown) {
        return shown > 0 ? (offset + 0.5) * length / shown : 0.0;
    };
    const double pictureX
        = pictureAt(x + form.ScrollLeft() - anchor.Left(), anchor.Width(), anchor.ShownWidth());
    const double pictureY
        = pictureAt(y + form.ScrollTop() - anchor.Top(), anchor.Height(), anchor.ShownHeight());
    Doc().view.fitting = false;
    Doc().view.zoom = zoom;
    ArrangeViews(form);
    // Scroll bars come or go with the new size before the room is measured.
    form.SettleLayout();
    if (aboutMiddle) {
        x = form.ClientWidth() / 2;
        y = form.ClientHeight() / 2;
    }
    const auto wantedAt = [](int at, double picture, int length, int shown) {
        return length > 0 ? static_cast<int>(std::lround(at + 0.5 - picture * shown / length)) : at;
    };
    const int wantedLeft = wantedAt(x, pictureX, anchor.Width(), anchor.ShownWidth());
    const int wantedTop = wantedAt(y, pictureY, anchor.Height(), anchor.ShownHeight());
    form.ScrollTo(anchor.Left() - wantedLeft, anchor.Top() - wantedTop);
}

void ZoomAboutMiddle(MainWindow& form, double zoom)
{
    ZoomAbout(form, zoom, form.ClientWidth() / 2, form.ClientHeight() / 2, true);
}

// Sets the facet count one step from where it is, as its menu item does.
void StepFacetCount(MainWindow& form, int step)
{
    for (std::size_t i = 0; i < kFacetCounts.size(); ++i) {
        if (kFacetCounts[i] != Doc().state.facetCount)
            continue;
        const auto next = static_cast<std::ptrdiff_t>(i) + step;
        if (next >= 0 && next < static_cast<std::ptrdiff_t>(kFacetCounts.size()))
            form.onFacetsChosen(kFacetCounts[static_cast<std::size_t>(next)]);
        return;
    }
}

std::string Pair(float x, float y)
{
    return std::to_string(static_cast<long>(x)) + ", " + std::to_string(static_cast<long>(y));
}

} // namespace

std::string WedgeDegrees(float rotation)
{
    double degrees = std::fmod(static_cast<double>(rotation) * 180 / std::numbers::pi, 360);
    if (degrees < 0)
        degrees += 360;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::round(degrees * 10) / 10 >= 360 ? 0.0 : degrees);
    return text;
}

PictureSize SourceSize(const MainWindow& form)
{
    const HeldPicture& picture = form.sourceImage->Picture();
    if (picture.Width() > 0 && picture.Height() > 0)
        return { picture.Width(), picture.Height() };
    return { form.sourceImage->Width(), form.sourceImage->Height() };
}

double PreviewZoom(const MainWindow& form)
{
    return LiveArrangementOf(form).zoom;
}

void ArrangeViews(MainWindow& form)
{
    const double zoom = CurrentZoom(form);
    form.sourceImage->SetZoom(zoom);
    form.kaleidoscopeImage->SetZoom(zoom);
    const int roomWidth = form.ClientWidth();
    const int roomHeight = form.ClientHeight();
    const bool live = LiveLayout(form);
    if (live) {
        // The preview is fitted to its half, whatever the source's zoom; it
        // takes the size it is about to be rendered at.
        const double previewZoom = PreviewZoom(form);
        const int previewWidth = ShownLength(form.sourceImage->Width(), previewZoom);
        const int previewHeight = ShownLength(form.sourceImage->Height(), previewZoom);
        const PairPlaces places = PlacePair(LiveArrangementOf(form).stacked,
            form.sourceImage->ShownWidth(), form.sourceImage->ShownHeight(), previewWidth,
            previewHeight, roomWidth, roomHeight, kLiveGap);
        PlaceControl(*form.sourceImage, places.firstLeft, places.firstTop);
        PlaceControl(*form.previewImage, places.secondLeft, places.secondTop);
    } else {
        for (PictureView* image : { form.sourceImage, form.kaleidoscopeImage })
            PlaceControl(*image, PlaceInRoom(roomWidth, image->ShownWidth()),
                PlaceInRoom(roomHeight, image->ShownHeight()));
    }
    if (form.previewImage->Visible() != live)
        form.previewImage->setVisible(live);
}

void ViewNewPicture()
{
    Doc().view.fitting = Doc().view.fitNewPictures;
    Doc().view.zoom = 1;
}

void ShowStatus(MainWindow& form)
{
    const auto [width, height] = SourceSize(form);
    StatusBar& bar = *form.statusBar;
    bar.SetPanelText(0, std::to_string(width) + " \u00d7 " + std::to_string(height));
    bar.SetPanelText(1, "Zoom " + ZoomPercent(form.sourceImage->Zoom()));
    bar.SetPanelText(2, "Pointer " + Pair(Doc().state.pointerX, Doc().state.pointerY));
    bar.SetPanelText(3, "Apex " + Pair(Doc().state.centerX, Doc().state.centerY));
    bar.SetPanelText(4, std::to_string(Doc().state.facetCount) + " facets");
    bar.SetPanelText(5, "Angle " + WedgeDegrees(Doc().state.rotation) + "\u00b0");
    bar.SetPanelText(6, Doc().view.notice);
    bar.SetProgressVisible(RenderRunning(form));
    bar.SetProgress(Doc().view.progress);
}

void ShowApexMark(MainWindow& form)
{
    // The apex a press fixed is marked while the pointer is away from the
    // source picture (over it, the outline at the pointer shows instead).
    WedgeMark mark = form.sourceImage->Mark();
    mark.apexShown = !Doc().view.hovering;
    mark.apexX = TruncToPixel(Doc().state.centerX);
    mark.apexY = TruncToPixel(Doc().state.centerY);
    // While the tile is the chosen render, its triangle from the apex the
    // outline shows (the pointer's over the picture, the fixed one away).
    const PictureSize size = SourceSize(form);
    mark.triangleShown = Doc().view.chosenRender == RenderKind::Tile
        && IsTileFacetCount(Doc().state.facetCount) && size.width > 0 && size.height > 0;
    if (mark.triangleShown) {
        const TileTriangle triangle = TileTriangleOf(Doc().state.facetCount,
            Doc().view.hovering ? Doc().state.pointerX : Doc().state.centerX,
            Doc().view.hovering ? Doc().state.pointerY : Doc().state.centerY, Doc().state.rotation,
            TileCellFor(size.width, size.height));
        const SourcePoint corners[3] = { triangle.a, triangle.b, triangle.c };
        for (int i = 0; i < 3; ++i) {
            mark.triangle[i][0] = corners[i].x;
            mark.triangle[i][1] = corners[i].y;
        }
    }
    form.sourceImage->SetWedgeMark(mark);
}

void ShowFacetCount(MainWindow& form)
{
    const auto& actions = form.facetActions;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const bool current = kFacetCounts[i] == Doc().state.facetCount;
        if (actions[i]->isChecked() != current)
            actions[i]->setChecked(current);
    }
    if (form.liveAction->isChecked() != Doc().view.live)
        form.liveAction->setChecked(Doc().view.live);
    if (form.smoothEdgesAction->isChecked() != Doc().view.smooth)
        form.smoothEdgesAction->setChecked(Doc().view.smooth);
}

// Runs whenever the screen is brought up to date: after every handler and
// while a render runs, at every look at its progress.
void MainWindow::onApplicationRefresh()
{
    ArrangeViews(*this);
    UpdateLivePreview(*this);
    KeepSpareCopyReady(*this);
    ShowFacetCount(*this);
    ShowApexMark(*this);
    ShowStatus(*this);
}

void MainWindow::onResize()
{
    ArrangeViews(*this);
}

void MainWindow::onFitToWindowClicked()
{
    Doc().view.fitting = true;
    Doc().view.fitNewPictures = true;
    ArrangeViews(*this);
}

void MainWindow::onActualSizeClicked()
{
    Doc().view.fitNewPictures = false;
    ZoomAboutMiddle(*this, 1);
}

void MainWindow::onZoomInClicked()
{
    ZoomAboutMiddle(*this, ZoomInFrom(sourceImage->Zoom()));
}

void MainWindow::onZoomOutClicked()
{
    ZoomAboutMiddle(*this, ZoomOutFrom(sourceImage->Zoom()));
}

void MainWindow::onLiveClicked()
{
    Doc().view.live = !Doc().view.live;
    Doc().view.fitting = true;
    ArrangeViews(*this);
}

// Smooth Edges: every render from now on is the smooth one, the live
// preview's too.
void MainWindow::onSmoothEdgesClicked()
{
    Doc().view.smooth = !Doc().view.smooth;
}

void MainWindow::onFewerFacetsClicked()
{
    StepFacetCount(*this, -1);
}

void MainWindow::onMoreFacetsClicked()
{
    StepFacetCount(*this, +1);
}

// Ctrl and the wheel zoom about the pointer; the wheel alone scrolls.
bool MainWindow::onMouseWheel(Qt::KeyboardModifiers keys, int wheelDelta, int x, int y)
{
    if (!(keys & Qt::ControlModifier))
        return false;
    constexpr int kNotch = 120;
    Doc().view.wheelRest += wheelDelta;
    double zoom = sourceImage->Zoom();
    for (; Doc().view.wheelRest >= kNotch; Doc().view.wheelRest -= kNotch)
        zoom = ZoomInFrom(zoom);
    for (; Doc().view.wheelRest <= -kNotch; Doc().view.wheelRest += kNotch)
        zoom = ZoomOutFrom(zoom);
    if (zoom != sourceImage->Zoom())
        ZoomAbout(*this, zoom, x - ScrollLeft(), y - ScrollTop());
    return true;
}

void MainWindow::onSourceMouseLeave()
{
    Doc().view.hovering = false;
}

} // namespace zentriscal
