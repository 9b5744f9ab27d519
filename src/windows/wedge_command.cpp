#include "wedge_command.h"

#include "document.h"
#include "engine/facet_counts.h"
#include "engine/pixel_index.h"
#include "engine/tile_fold.h"
#include "engine/wedge_outline.h"
#include "main_view.h"
#include "main_window.h"
#include "shared_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

namespace zentriscal {

namespace {

// The widest angle the dialog takes, either way round.
constexpr double kLargestDegrees = 360;
// How near a typed angle must be to one the turn reaches to take its value
// (about 0.006 degrees): well under the 0.1 degrees the status bar shows,
// well over the rounding that a hundred float steps of the turn gather.
constexpr long double kSameAngle = 1e-4L;

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

template <class Number> std::optional<Number> NumberIn(std::string_view text)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    Number number {};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

// The angle's text as a number of degrees; a degree sign after it is allowed.
std::optional<double> DegreesIn(std::string_view text)
{
    text = Trimmed(text);
    constexpr std::string_view degreeSign = "\u00b0";
    if (text.ends_with(degreeSign))
        text.remove_suffix(degreeSign.size());
    const std::optional<double> degrees = NumberIn<double>(text);
    if (!degrees || !std::isfinite(*degrees))
        return std::nullopt;
    return degrees;
}

std::string SizeText(int width, int height)
{
    return std::to_string(width) + " \u00d7 " + std::to_string(height) + " pixels";
}

} // namespace

std::vector<NumberField> WedgeFields(const RenderState& state, int tileCell)
{
    return {
        { "Apex X (pixels):", std::to_string(TruncToPixel(state.centerX)) },
        { "Apex Y (pixels):", std::to_string(TruncToPixel(state.centerY)) },
        { "Angle (degrees):", WedgeDegrees(state.rotation) },
        { "Facets:", std::to_string(state.facetCount) },
        { "Tile cell (pixels):", std::to_string(tileCell) },
    };
}

float RotationForDegrees(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0)
        wrapped += 360;
    const long double radians
        = static_cast<long double>(wrapped) * std::numbers::pi_v<long double> / 180;
    // The turn's own steps, from 0 round to where it wraps back to 0.
    RenderState turning;
    turning.heldButton = kTurningButton;
    do {
        if (std::fabs(static_cast<long double>(turning.rotation) - radians) < kSameAngle)
            return turning.rotation;
        TurnWedge(turning);
    } while (turning.rotation != 0);
    // Any other angle; past the turn's wrap it is 0, as a tick makes it.
    RenderState typed;
    typed.rotation = static_cast<float>(radians);
    TurnWedge(typed);
    return typed.rotation;
}

std::variant<TypedWedge, FieldRefusal> ReadWedge(const std::vector<std::string>& texts,
    const RenderState& state, int width, int height, int defaultCell)
{
    const auto text = [&](WedgeField field) {
        return field < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(field)]
                                                      : std::string();
    };
    TypedWedge wedge;
    const std::optional<int> x = NumberIn<int>(text(kApexXField));
    if (!x || *x < 0 || *x >= width)
        return FieldRefusal { kApexXField,
            "Apex X must be a whole number from 0 to " + std::to_string(width - 1)
                + ": the apex lies inside the picture (" + SizeText(width, height) + ")." };
    const std::optional<int> y = NumberIn<int>(text(kApexYField));
    if (!y || *y < 0 || *y >= height)
        return FieldRefusal { kApexYField,
            "Apex Y must be a whole number from 0 to " + std::to_string(height - 1)
                + ": the apex lies inside the picture (" + SizeText(width, height) + ")." };
    wedge.apexX = *x;
    wedge.apexY = *y;

    const std::string angle = std::string(Trimmed(text(kAngleField)));
    if (angle == WedgeDegrees(state.rotation)) {
        wedge.rotation = state.rotation;
    } else {
        const std::optional<double> degrees = DegreesIn(angle);
        if (!degrees || std::fabs(*degrees) > kLargestDegrees)
            return FieldRefusal { kAngleField,
                "The angle must be a number of degrees from -360 to 360, clockwise from the "
                "right." };
        wedge.rotation = RotationForDegrees(*degrees);
    }

    const std::optional<int> facets = NumberIn<int>(text(kFacetsField));
    if (!facets || !IsFacetCount(*facets))
        return FieldRefusal { kFacetsField, "The facet count must be " + FacetCountList() + "." };
    wedge.facetCount = *facets;

    // Empty, or as filled in with the default: the default, which follows
    // the picture.
    const std::string cellText = std::string(Trimmed(text(kTileCellField)));
    if (cellText.empty() || cellText == std::to_string(defaultCell))
        return wedge;
    const int longest = std::max(width, height);
    const std::optional<int> cell = NumberIn<int>(cellText);
    if (!cell || *cell < kSmallestTileCell || *cell > longest)
        return FieldRefusal { kTileCellField,
            "The tile cell must be a whole number from " + std::to_string(kSmallestTileCell)
                + " to " + std::to_string(longest) + ", the picture's longer side." };
    wedge.tileCell = *cell;
    return wedge;
}

void ApplyWedge(MainWindow& form, const TypedWedge& wedge)
{
    // The press that fixes the apex, and its release.
    form.onSourceMouseDown(Qt::LeftButton, wedge.apexX, wedge.apexY);
    form.onSourceMouseUp(Qt::LeftButton, wedge.apexX, wedge.apexY);
    // Where the right-button turn would have left the wedge.
    Doc().state.rotation = wedge.rotation;
    form.onFacetsChosen(wedge.facetCount);
    Doc().view.tileCell = wedge.tileCell;
    // The outline shows the new wedge at its apex, as after a press there.
    Doc().state.pointerX = static_cast<float>(wedge.apexX);
    Doc().state.pointerY = static_cast<float>(wedge.apexY);
    Doc().view.hovering = false;
    if (form.wedgeTimer->isActive())
        form.DrawWedgeOnSource();
}

void MainWindow::onWedgeClicked()
{
    std::optional<TypedWedge> typed;
    NumberQuestion question;
    question.title = "Wedge";
    const auto [shownWidth, shownHeight] = SourceSize(*this);
    // A cell set before is shown as it is; the default as this picture's.
    const int defaultCell = DefaultTileCell(shownWidth, shownHeight);
    question.fields
        = WedgeFields(Doc().state, Doc().view.tileCell > 0 ? Doc().view.tileCell : defaultCell);
    // Checked against the picture there is when OK is chosen: a file being
    // opened may arrive while the dialog is open.
    question.check = [&](const std::vector<std::string>& texts) -> std::optional<FieldRefusal> {
        const auto [width, height] = SourceSize(*this);
        auto read = ReadWedge(texts, Doc().state, width, height,
            Doc().view.tileCell > 0 ? -1 : DefaultTileCell(width, height));
        if (const auto* refusal = std::get_if<FieldRefusal>(&read))
            return *refusal;
        typed = std::get<TypedWedge>(read);
        return std::nullopt;
    };
    if (AskNumbers(this, question) && typed)
        ApplyWedge(*this, *typed);
}

} // namespace zentriscal
