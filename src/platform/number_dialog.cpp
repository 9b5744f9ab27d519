/*
 * Builds and runs a modal dialog of labelled text fields and lets a caller-supplied check decide
 * whether OK may close it. AskNumbers makes the dialog on the stack, and Run blocks in a nested
 * event loop until it is answered. OK leads to TryAccept, which hands the current texts to the
 * check and then either closes the dialog or shows the refusal. The same object is passed to
 * App().OnNumberDialogOpen, so a scripted answer goes through the real widgets and key events.
 */
#include "number_dialog.h"

#include "application.h"

#include "dispatch.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace zentriscal {

namespace {

// A dialog that stands centred on its parent window whenever it is shown,
// measured once its size (and a window manager's frame) is known.
class CentredDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (const QWidget* owner = parentWidget()) {
            const QRect frame = frameGeometry();
            // move takes the top left corner, so half the frame's size is subtracted: with the
            // owner's centre at (500, 400) and the frame's centre 150 right of and 100 below its
            // corner, the dialog goes to (350, 300).
            move(owner->frameGeometry().center() - (frame.center() - frame.topLeft()));
        }
    }
};

// The dialog's widgets and its answer to OK.
class NumberDialog : public NumberDialogInput
{
public:
    NumberDialog(QWidget* owner, const NumberQuestion& question)
        : dialog_(owner)
        , check_(question.check)
    {
        dialog_.setWindowTitle(QString::fromStdString(question.title));
        auto* form = new QFormLayout;
        for (const NumberField& field : question.fields) {
            auto* edit = new QLineEdit(QString::fromStdString(field.text));
            auto* label = new QLabel(QString::fromStdString(field.label));
            label->setBuddy(edit);
            form->addRow(label, edit);
            labels_.push_back(label);
            edits_.push_back(edit);
        }
        message_ = new QLabel;
        message_->setWordWrap(true);
        message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // Enter in a field chooses OK.
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog_, [this] { TryAccept(); });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog_, &QDialog::reject);
        auto* layout = new QVBoxLayout(&dialog_);
        layout->addLayout(form);
        layout->addWidget(message_);
        layout->addWidget(buttons);
        if (!edits_.empty())
            FocusField(0);
        dialog_.adjustSize();
        // The message line may grow to a few lines without the dialog
        // jumping in width.
        dialog_.setMinimumWidth(dialog_.sizeHint().width() * 3 / 2);
        // Sizes the dialog again, since the minimum width has just gone up: a hint of 200 pixels
        // makes it 300.
        dialog_.adjustSize();
    }

    bool Run()
    {
        // Queued before exec, because exec does not return until the dialog is answered; the zero
        // timer fires inside exec's event loop, when the dialog is already up.
        if (App().OnNumberDialogOpen)
            QTimer::singleShot(0, &dialog_, [this] {
                App().OnNumberDialogOpen(*this);
                // Rejecting only a dialog that is still visible keeps an answer the hook has
                // already given; a reject after an accept would turn it into a cancel.
                if (dialog_.isVisible())
                    dialog_.reject();
            });
        return dialog_.exec() == QDialog::Accepted;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const QLineEdit* edit : edits_)
            texts.push_back(edit->text().toStdString());
        return texts;
    }

    int FieldCount() const override { return static_cast<int>(edits_.size()); }
    std::string Label(int field) const override
    {
        return labels_.at(static_cast<std::size_t>(field))->text().toStdString();
    }
    std::string Text(int field) const override
    {
        return edits_.at(static_cast<std::size_t>(field))->text().toStdString();
    }
    int FocusedField() const override
    {
        // focusWidget names the child that would hold the focus even while the window is inactive,
        // so the result does not depend on the desktop activating the dialog.
        for (std::size_t i = 0; i < edits_.size(); ++i)
            if (dialog_.focusWidget() == edits_[i])
                return static_cast<int>(i);
        return -1;
    }
    void Type(int field, const std::string& text) override
    {
        FocusField(field);
        // FocusField has selected the old text, so insert replaces it; unlike setText, insert also
        // respects a validator or length limit. A field number out of range throws from at().
        edits_.at(static_cast<std::size_t>(field))->insert(QString::fromStdString(text));
    }
    void PressEnter() override { PressKey(Qt::Key_Return); }
    void PressEscape() override { PressKey(Qt::Key_Escape); }
    std::string Message() const override { return message_->text().toStdString(); }
    bool Open() const override { return dialog_.isVisible(); }
    std::pair<int, int> Centre() const override
    {
        const QPoint middle = dialog_.frameGeometry().center();
        return { middle.x(), middle.y() };
    }
    std::pair<int, int> ParentCentre() const override
    {
        const QWidget* owner = dialog_.parentWidget();
        const QPoint middle = owner ? owner->frameGeometry().center() : QPoint();
        return { middle.x(), middle.y() };
    }

private:
    void FocusField(int field)
    {
        QLineEdit* edit = edits_.at(static_cast<std::size_t>(field));
        edit->setFocus();
        edit->selectAll();
    }

    // The key goes where a person's would: to the field with the focus,
    // which hands Enter and Esc on to the dialog.
    void PressKey(Qt::Key key)
    {
        // The target is chosen once, so the release reaches the same widget as the press even if
        // the press moves the focus or closes the dialog. It still exists then, as closing only
        // hides the dialog.
        QWidget* target = dialog_.focusWidget() ? dialog_.focusWidget() : &dialog_;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    void TryAccept()
    {
        std::optional<FieldRefusal> refusal;
        // Stays true when the check throws inside Dispatch, because the line that clears it is
        // then skipped; the dialog must not take that for an acceptance, as refusal is empty in
        // both cases.
        bool failed = true;
        Dispatch([&] {
            // Without a check, any texts are accepted.
            if (check_)
                refusal = check_(Texts());
            failed = false;
        });
        if (failed)
            return;
        if (!refusal) {
            dialog_.accept();
            return;
        }
        message_->setText(QString::fromStdString(refusal->message));
        // An index outside the fields, such as -1, shows the message and leaves the focus where it
        // is.
        if (refusal->field >= 0 && refusal->field < FieldCount())
            FocusField(refusal->field);
    }

    // Owns the labels, edits and message line as child widgets; the raw pointers below only refer
    // to them and are valid as long as it lives.
    CentredDialog dialog_;
    std::function<std::optional<FieldRefusal>(const std::vector<std::string>& texts)> check_;
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> edits_;
    QLabel* message_ = nullptr;
};

} // namespace

std::optional<std::vector<std::string>> AskNumbers(QWidget* parent, const NumberQuestion& question)
{
    NumberDialog dialog(parent ? parent : QApplication::activeWindow(), question);
    if (!dialog.Run())
        return std::nullopt;
    // The closed dialog is hidden, not destroyed, so its fields can still be read here.
    return dialog.Texts();
}

} // namespace zentriscal
