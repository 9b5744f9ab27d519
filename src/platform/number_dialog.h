#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace zentriscal {

// One labelled field of a number dialog, and the text it starts with.
struct NumberField
{
    std::string label;
    std::string text;
};

// Why OK was refused: the message the dialog shows, and the field (an index
// into the question's fields) that takes the focus so that it can be mended.
struct FieldRefusal
{
    int field = 0;
    std::string message;
};

// What a number dialog asks. check reads the fields' texts when OK is
// chosen: nothing means they are accepted and the dialog closes; a refusal
// keeps it open with the refusal's message under the fields.
struct NumberQuestion
{
    std::string title;
    std::vector<NumberField> fields;
    std::function<std::optional<FieldRefusal>(const std::vector<std::string>& texts)> check;
};

// A number dialog while it is open, as a person types into it (and as the
// tests do, through App().OnNumberDialogOpen).
class NumberDialogInput
{
public:
    virtual ~NumberDialogInput() = default;
    virtual int FieldCount() const = 0;
    virtual std::string Label(int field) const = 0;
    virtual std::string Text(int field) const = 0;
    // The field that has the keyboard focus; -1 for none.
    virtual int FocusedField() const = 0;
    // Replaces the field's text as typing does: the field takes the focus,
    // its text is selected and the new text is typed over it.
    virtual void Type(int field, const std::string& text) = 0;
    // The keys that answer the dialog: Enter chooses OK, Esc Cancel.
    virtual void PressEnter() = 0;
    virtual void PressEscape() = 0;
    // The message of the last refusal; empty before any.
    virtual std::string Message() const = 0;
    virtual bool Open() const = 0;
    // The dialog's centre and its parent window's centre, in screen
    // coordinates.
    virtual std::pair<int, int> Centre() const = 0;
    virtual std::pair<int, int> ParentCentre() const = 0;
};

// Shows a modal dialog titled question.title with a labelled text field for
// each of question.fields (filled with its text, the first one focused with
// its text selected), a line for messages, and OK and Cancel, centred on
// parent's window. Enter chooses OK and Esc (or the close box) Cancel.
// Returns the fields' texts once check accepts them, or nothing when the
// dialog was cancelled. A failure thrown by check is shown in the standard
// display and leaves the dialog open.
//
// When App().OnNumberDialogOpen is set, it is called once the dialog is open and
// answers it through its input; a dialog it leaves open is cancelled.
std::optional<std::vector<std::string>> AskNumbers(QWidget* parent, const NumberQuestion& question);

} // namespace zentriscal
