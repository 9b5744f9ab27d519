/*
 * Builds a modal dialog from a list of fields and reads the answers back. AskFields makes one
 * editor widget per field and keeps it at the field's index; once the dialog is accepted,
 * ReadEditor copies each editor's value into a copy of the fields. A field's kind picks both the
 * widget that is built and the cast that reads it, so the two switches must agree.
 */
#include "field_dialog.h"

#include "application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include <filesystem>

namespace zentriscal {

namespace {

QWidget* NumberEditor(const DialogField& field, QWidget* owner)
{
    auto* box = new QDoubleSpinBox(owner);
    // The order matters: the box rounds to the decimals in force and clamps to the range in force.
    // Set before them, 0.125 would be rounded to the default 2 decimals, and 150 cut to the
    // default maximum of 99.99.
    box->setDecimals(field.decimals);
    box->setRange(field.minimum, field.maximum);
    box->setValue(field.number);
    return box;
}

QWidget* ChoiceEditor(const DialogField& field, QWidget* owner)
{
    auto* box = new QComboBox(owner);
    for (const std::string& choice : field.choices)
        box->addItem(QString::fromStdString(choice));
    // Set after the items, since only an existing index can be selected; with no choices the box
    // stays at -1, and ReadEditor returns that.
    box->setCurrentIndex(field.chosen);
    return box;
}

// A line for the name, and Browse… to choose it in the desktop's dialog.
QWidget* FileEditor(const DialogField& field, QWidget* parent, QWidget* owner)
{
    auto* row = new QWidget(owner);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QLineEdit(QString::fromStdString(field.fileName), row);
    line->setMinimumWidth(320);
    auto* browse = new QPushButton("Browse\u2026", row);
    // A dialog's push buttons become the default when focused; with this off, Enter still reaches
    // the accept button.
    browse->setAutoDefault(false);
    layout->addWidget(line, 1);
    layout->addWidget(browse);
    QObject::connect(browse, &QPushButton::clicked, row, [line, parent, question = field.question] {
        FileQuestion asked = question;
        const std::filesystem::path typed(line->text().toStdString());
        if (!typed.empty()) {
            // "/tmp/a.gif" asks with folder "/tmp" and name "a.gif"; a bare "a.gif" keeps the
            // question's own folder, and an empty line leaves both as the question had them.
            if (typed.has_parent_path())
                asked.folder = typed.parent_path().string();
            asked.name = typed.filename().string();
        }
        if (const auto chosen = AskFileName(parent, asked))
            line->setText(QString::fromStdString(*chosen));
    });
    return row;
}

// The casts are unchecked, so editor must be the widget AskFields built for this same field.
void ReadEditor(DialogField& field, QWidget* editor)
{
    switch (field.kind) {
    case DialogField::Kind::Number:
        field.number = static_cast<QDoubleSpinBox*>(editor)->value();
        break;
    case DialogField::Kind::Choice:
        field.chosen = static_cast<QComboBox*>(editor)->currentIndex();
        break;
    case DialogField::Kind::Check:
        field.checked = static_cast<QCheckBox*>(editor)->isChecked();
        break;
    case DialogField::Kind::SaveFile:
        // Here the editor is the row from FileEditor, so the name is read from the one line edit
        // inside it.
        field.fileName = editor->findChild<QLineEdit*>()->text().toStdString();
        break;
    }
}

} // namespace

std::optional<std::vector<DialogField>> AskFields(QWidget* parent, const FieldQuestion& question)
{
    // Checked before any widget is made, so a hook's answer opens no dialog.
    if (App().OnAskFields)
        return App().OnAskFields(question);
    // The editors are owned by this local dialog and go with it on return, so their values have to
    // be read before then.
    QDialog dialog(parent ? parent : nullptr);
    dialog.setWindowTitle(QString::fromStdString(question.title));
    auto* form = new QFormLayout(&dialog);
    std::vector<QWidget*> editors;
    for (const DialogField& field : question.fields) {
        QWidget* editor = nullptr;
        switch (field.kind) {
        case DialogField::Kind::Number:
            editor = NumberEditor(field, &dialog);
            break;
        case DialogField::Kind::Choice:
            editor = ChoiceEditor(field, &dialog);
            break;
        case DialogField::Kind::Check: {
            auto* box = new QCheckBox(&dialog);
            box->setChecked(field.checked);
            editor = box;
            break;
        }
        case DialogField::Kind::SaveFile:
            editor = FileEditor(field, parent, &dialog);
            break;
        }
        editor->setObjectName(QString::fromStdString(field.label));
        form->addRow(QString::fromStdString(field.label), editor);
        editors.push_back(editor);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    QPushButton* accept = buttons->addButton(
        QString::fromStdString(question.acceptText), QDialogButtonBox::AcceptRole);
    accept->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Starting from a copy keeps labels, limits and choices as asked; ReadEditor replaces just the
    // value that belongs to the field's kind.
    std::vector<DialogField> answers = question.fields;
    for (std::size_t i = 0; i < answers.size(); ++i)
        ReadEditor(answers[i], editors[i]);
    return answers;
}

} // namespace zentriscal
