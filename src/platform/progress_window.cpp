/*
 * Shows a modeless progress dialog for a long job and turns each way of dismissing it into a
 * single request to stop. The button's click and the dialog's reject both lead to Cancel, which
 * records the request, changes the display and calls OnCancel once. Nothing here ends the job or
 * hides the window on cancelling; the owner does that with Close. The cancelled state is never
 * cleared, so each job needs a new ProgressWindow.
 */
#include "progress_window.h"

#include "dispatch.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zentriscal {

namespace {

// Esc and the close button reject a dialog; here they ask the job to stop,
// and the window stays until the job has ended.
class StopAskingDialog : public QDialog
{
public:
    StopAskingDialog(QWidget* parent, std::function<void()> askStop)
        : QDialog(parent)
        , askStop_(std::move(askStop))
    { }

    // Leaving out QDialog::reject keeps the window up: the close button also arrives here, and
    // QDialog ignores the close while the dialog is still visible.
    void reject() override { askStop_(); }

private:
    std::function<void()> askStop_;
};

} // namespace

struct ProgressWindow::Widgets
{
    StopAskingDialog* dialog = nullptr;
    QLabel* text = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cancel = nullptr;
};

ProgressWindow::ProgressWindow(QWidget* parent, const std::string& title)
    : widgets_(std::make_unique<Widgets>())
{
    Widgets& w = *widgets_;
    w.dialog = new StopAskingDialog(parent ? parent : nullptr, [this] { Cancel(); });
    w.dialog->setWindowTitle(QString::fromStdString(title));
    w.dialog->setModal(false);
    auto* layout = new QVBoxLayout(w.dialog);
    w.text = new QLabel(w.dialog);
    w.text->setMinimumWidth(360);
    w.bar = new QProgressBar(w.dialog);
    w.bar->setRange(0, 100);
    w.cancel = new QPushButton("Cancel", w.dialog);
    layout->addWidget(w.text);
    layout->addWidget(w.bar);
    layout->addWidget(w.cancel, 0, Qt::AlignRight);
    QObject::connect(w.cancel, &QPushButton::clicked, w.dialog, [this] { Cancel(); });
}

ProgressWindow::~ProgressWindow()
{
    // Takes the label, bar and button with it, as they are the dialog's children.
    delete widgets_->dialog;
}

void ProgressWindow::Show()
{
    widgets_->dialog->show();
    widgets_->dialog->raise();
    widgets_->dialog->activateWindow();
}

void ProgressWindow::Close()
{
    widgets_->dialog->hide();
}

bool ProgressWindow::Visible() const
{
    return widgets_->dialog->isVisible();
}

void ProgressWindow::SetProgress(double fraction, const std::string& text)
{
    // Rounding down keeps 100 for a finished job: 0.999 shows 99. After a cancel the bar still
    // moves, but the text stays as Cancel set it.
    widgets_->bar->setValue(static_cast<int>(std::floor(100 * std::clamp(fraction, 0.0, 1.0))));
    if (!cancelled_)
        widgets_->text->setText(QString::fromStdString(text));
}

int ProgressWindow::Percent() const
{
    return widgets_->bar->value();
}

std::string ProgressWindow::Text() const
{
    return widgets_->text->text().toStdString();
}

void ProgressWindow::Cancel()
{
    if (cancelled_)
        return;
    // Set before OnCancel runs, so that a second Cancel from within the handler returns at once.
    cancelled_ = true;
    widgets_->text->setText("Stopping\u2026");
    widgets_->cancel->setEnabled(false);
    if (OnCancel)
        Dispatch(OnCancel);
}

QWidget* ProgressWindow::Window() const
{
    return widgets_->dialog;
}

} // namespace zentriscal
