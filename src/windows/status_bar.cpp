/*
 * Builds the bar from plain Qt widgets and keeps its state in them, so getters read back what the
 * widgets hold. Text panels are added and removed at the right end of their row, tracked in
 * panels_. The progress bar and button start hidden and are switched together. A press and a
 * direct ClickButton call take the same path to onButtonClick.
 */
#include "status_bar.h"

#include "platform/dispatch.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include <vector>

namespace zentriscal {

StatusBar::StatusBar(QMainWindow* window)
    : progress_(new QProgressBar())
    , button_(new QPushButton())
{
    setSizeGripEnabled(false);
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(200);
    progress_->setTextVisible(false);
    button_->setFocusPolicy(Qt::NoFocus);
    // Adding a widget makes the bar its Qt parent, which then deletes it; the class's own pointers
    // do not own.
    addPermanentWidget(progress_);
    addPermanentWidget(button_);
    progress_->hide();
    button_->hide();
    QObject::connect(button_, &QPushButton::clicked, this, [this] { ClickButton(); });
    window->setStatusBar(this);
}

int StatusBar::PanelCount() const
{
    return static_cast<int>(panels_.size());
}

void StatusBar::SetPanelCount(int count)
{
    // Shrinking drops the rightmost panels; deleting a label also takes it out of the bar, and the
    // remaining panels keep their text.
    while (PanelCount() > count) {
        delete panels_.back();
        panels_.pop_back();
    }
    while (PanelCount() < count) {
        auto* panel = new QLabel();
        panel->setContentsMargins(6, 0, 12, 0);
        // The panels never hold the window wider than its normal bounds (a
        // window that cannot take its size is not maximized either); a
        // narrow window cuts them off instead.
        panel->setMinimumWidth(1);
        addWidget(panel);
        panels_.push_back(panel);
    }
}

std::string StatusBar::PanelText(int index) const
{
    // An index outside the panels throws std::out_of_range; a negative one does too, as it
    // converts to a huge size.
    return panels_.at(static_cast<std::size_t>(index))->text().toStdString();
}

void StatusBar::SetPanelText(int index, const std::string& text)
{
    QLabel* panel = panels_.at(static_cast<std::size_t>(index));
    const QString shown = QString::fromStdString(text);
    if (panel->text() != shown)
        panel->setText(shown);
}

bool StatusBar::ProgressVisible() const
{
    // isHidden gives the bar's own setting; isVisible would also be false while the window is not
    // shown.
    return !progress_->isHidden();
}

void StatusBar::SetProgressVisible(bool visible)
{
    if (visible == ProgressVisible())
        return;
    progress_->setVisible(visible);
    button_->setVisible(visible);
}

int StatusBar::Progress() const
{
    return progress_->value();
}

void StatusBar::SetProgress(int percent)
{
    if (percent != progress_->value())
        progress_->setValue(percent);
}

std::string StatusBar::ButtonCaption() const
{
    return button_->text().toStdString();
}

void StatusBar::SetButtonCaption(const std::string& caption)
{
    button_->setText(QString::fromStdString(caption));
}

void StatusBar::ClickButton()
{
    if (onButtonClick)
        Dispatch(onButtonClick);
}

} // namespace zentriscal
