#pragma once

#include "engine/render_state.h"
#include "platform/number_dialog.h"

#include <string>
#include <variant>
#include <vector>

namespace zentriscal {

class MainWindow;

// The wedge typed into the Wedge… dialog: the apex on a pixel of the source
// picture, the direction of the wedge's base edge in radians as the
// right-button turn keeps it (0 to kRotationWrap), and the facet count.
struct TypedWedge
{
    int apexX = 0;
    int apexY = 0;
    float rotation = 0;
    int facetCount = 0;
    // The tile's cell in source pixels (Seamless Tile); 0: the default for
    // the picture, kept as it was.
    int tileCell = 0;
};

// The dialog's fields, in this order.
enum WedgeField { kApexXField, kApexYField, kAngleField, kFacetsField, kTileCellField };

// The fields filled with the wedge the state holds: the apex's pixel, the
// angle in degrees as the status bar shows it, the facet count, and the
// tile's cell as the Seamless Tile command takes it now.
std::vector<NumberField> WedgeFields(const RenderState& state, int tileCell);

// Reads the dialog's texts for a source picture of width x height pixels:
// the wedge they give, or why they are refused (a message naming the field
// and what it takes, and the field to mend). An angle left as WedgeFields
// filled it in keeps the state's rotation exactly; a tile cell left as
// defaultCell gives 0 (the default, which follows the picture).
std::variant<TypedWedge, FieldRefusal> ReadWedge(const std::vector<std::string>& texts,
    const RenderState& state, int width, int height, int defaultCell);

// The rotation for an angle of -360 to 360 degrees, clockwise on the screen
// from the right: an angle the right-button turn reaches (a multiple of
// 3.6 degrees) gives the very value the turn gives, so that a typed wedge and
// a turned one paint the same pixels; any other angle its nearest float,
// wrapped as the turn wraps.
float RotationForDegrees(double degrees);

// Applies a typed wedge as the mouse and the facets menu would: a press on
// the apex and its release, the turn's rotation, the facet count's item;
// the outline is drawn at the apex. The pointer is then over no picture, so
// the view marks the fixed apex and Live shows the fixed wedge.
void ApplyWedge(MainWindow& form, const TypedWedge& wedge);

} // namespace zentriscal
