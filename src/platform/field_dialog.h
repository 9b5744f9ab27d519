#pragma once

#include "file_dialogs.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zentriscal {

// One line of a dialog of fields: a label and what it holds.
struct DialogField
{
    enum class Kind {
        Number, // number, between minimum and maximum, with `decimals` decimals
        Choice, // chosen, an index into choices
        Check, // checked
        SaveFile, // fileName, typed or chosen with Browse… (question)
    };
    Kind kind = Kind::Number;
    std::string label;

    double number = 0;
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;

    std::vector<std::string> choices;
    int chosen = 0;

    bool checked = false;

    std::string fileName;
    // What Browse… asks the desktop's file dialog (file_dialogs.h); the name
    // in the field is offered.
    FileQuestion question;
};

// A dialog of fields, one a line, and the caption of the button that
// accepts them.
struct FieldQuestion
{
    std::string title;
    std::vector<DialogField> fields;
    std::string acceptText = "OK";
};

// Shows the fields in a modal dialog, centred on parent, with the accept
// button and Cancel; Enter accepts, Esc cancels. Returns the fields as the
// user left them (in the same order), or nothing when the dialog was
// cancelled. App().OnAskFields answers instead when set (tests).
std::optional<std::vector<DialogField>> AskFields(QWidget* parent, const FieldQuestion& question);

} // namespace zentriscal
