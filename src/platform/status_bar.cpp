/*
 * Wraps a QStatusBar as a component of a form, with text panels on the left and a progress bar and
 * button on the right. The constructor builds the widgets, hides the progress pair and hands the
 * bar to the owner's window. From then on the window owns the Qt widgets, while TStatusBar keeps
 * only pointers to them. A click on the button and a call of ClickButton take the same path to
 * OnButtonClick.
 */
#include "status_bar.h"

#include "dispatch.h"
#include "forms.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <vector>

namespace zentriscal {

// Owned by the form's window once placed in it.
struct TStatusBar::Widgets
{
    QStatusBar* bar;
    std::vector<QLabel*> panels;
    QProgressBar* progress;
    QPushButton* button;
};

TStatusBar::TStatusBar(TForm* owner)
    : widgets_(new Widgets)
{
    widgets_->bar = new QStatusBar();
    widgets_->bar->setSizeGripEnabled(false);
    widgets_->progress = new QProgressBar();
    widgets_->progress->setRange(0, 100);
    widgets_->progress->setMaximumWidth(200);
    widgets_->progress->setTextVisible(false);
    widgets_->button = new QPushButton();
    // Clicking the button leaves the keyboard focus with the control that had it.
    widgets_->button->setFocusPolicy(Qt::NoFocus);
    // Permanent widgets stand at the right end, and temporary status messages do not cover them.
    widgets_->bar->addPermanentWidget(widgets_->progress);
    widgets_->bar->addPermanentWidget(widgets_->button);
    widgets_->progress->hide();
    widgets_->button->hide();
    QObject::connect(widgets_->button, &QPushButton::clicked, [this] { ClickButton(); });
    // The window takes ownership of the bar here, and with it of the widgets added to it.
    owner->Window()->setStatusBar(widgets_->bar);
    owner->InsertComponent(this);
}

// The window takes the bar's widgets with it.
TStatusBar::~TStatusBar()
{
    // Frees only the record of pointers; the widgets themselves are not touched.
    delete widgets_;
}

int TStatusBar::PanelCount() const
{
    return static_cast<int>(widgets_->panels.size());
}

void TStatusBar::SetPanelCount(int count)
{
    // Panels go from the right end, so the remaining ones keep their index and text: going from 4
    // to 2 drops panels 3 and 2. Deleting a label also takes it out of the bar.
    while (PanelCount() > count) {
        delete widgets_->panels.back();
        widgets_->panels.pop_back();
    }
    while (PanelCount() < count) {
        auto* panel = new QLabel();
        panel->setContentsMargins(6, 0, 12, 0);
        // The panels never hold the window wider than its normal bounds (a
        // window that cannot take its size is not maximized either); a
        // narrow window cuts them off instead.
        panel->setMinimumWidth(1);
        widgets_->bar->addWidget(panel);
        widgets_->panels.push_back(panel);
    }
}

std::string TStatusBar::PanelText(int index) const
{
    // An index outside the panels throws std::out_of_range.
    return widgets_->panels.at(static_cast<std::size_t>(index))->text().toStdString();
}

void TStatusBar::SetPanelText(int index, const std::string& text)
{
    QLabel* panel = widgets_->panels.at(static_cast<std::size_t>(index));
    const QString shown = QString::fromStdString(text);
    // Unchanged text is left alone, so frequent updates cause no needless layout or repaint.
    if (panel->text() != shown)
        panel->setText(shown);
}

bool TStatusBar::ProgressVisible() const
{
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // form is not yet on screen, and SetProgressVisible would then take a shown bar for a hidden
    // one and ignore a request to hide it.
    return !widgets_->progress->isHidden();
}

void TStatusBar::SetProgressVisible(bool visible)
{
    if (visible == ProgressVisible())
        return;
    widgets_->progress->setVisible(visible);
    widgets_->button->setVisible(visible);
}

int TStatusBar::Progress() const
{
    return widgets_->progress->value();
}

void TStatusBar::SetProgress(int percent)
{
    // QProgressBar ignores a value outside its range, so a percent of 120 leaves the old one
    // standing.
    if (percent != widgets_->progress->value())
        widgets_->progress->setValue(percent);
}

std::string TStatusBar::ButtonCaption() const
{
    return widgets_->button->text().toStdString();
}

void TStatusBar::SetButtonCaption(const std::string& caption)
{
    widgets_->button->setText(QString::fromStdString(caption));
}

void TStatusBar::ClickButton()
{
    Fire(OnButtonClick, this);
}

QStatusBar* TStatusBar::Bar() const
{
    return widgets_->bar;
}

} // namespace zentriscal
