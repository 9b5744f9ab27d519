#include "menus.h"

#include "dispatch.h"
#include "forms.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace zentriscal {

TMenuItem::TMenuItem(TObject* owner)
    : action_(std::make_unique<QAction>())
{
    AdoptComponent(owner, this);
    // Queued: the command runs from the message loop once the menu has
    // closed, not inside the menu's own mouse handling, so a long command
    // leaves the menu bar usable.
    QObject::connect(
        action_.get(), &QAction::triggered, action_.get(), [this] { Chosen(); },
        Qt::QueuedConnection);
    // The menu shows the item's own check state, whatever the menu did to it.
    QObject::connect(action_.get(), &QAction::toggled, action_.get(), [this](bool shown) {
        if (shown != checked_)
            action_->setChecked(checked_);
    });
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetCaption(const std::string& caption)
{
    caption_ = caption;
    action_->setSeparator(caption == "-");
    // A separator is a line, with no text beside it.
    action_->setText(caption == "-" ? QString() : QString::fromStdString(caption));
    if (submenu_)
        submenu_->setTitle(QString::fromStdString(caption));
}

void TMenuItem::Add(TMenuItem* item)
{
    if (!submenu_) {
        submenu_ = std::make_unique<QMenu>(QString::fromStdString(caption_));
        action_->setMenu(submenu_.get());
    }
    items_.push_back(item);
    submenu_->addAction(item->Action());
    if (item->radioItem_) {
        if (!radioGroup_) {
            radioGroup_ = std::make_unique<QActionGroup>(nullptr);
            // The items' own check marks rule: the group only draws them.
            radioGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        }
        radioGroup_->addAction(item->Action());
    }
}

void TMenuItem::SetRadioItem(bool radioItem)
{
    radioItem_ = radioItem;
    action_->setCheckable(radioItem || autoCheck_ || checked_);
}

bool TMenuItem::Visible() const
{
    return action_->isVisible();
}

void TMenuItem::SetVisible(bool visible)
{
    action_->setVisible(visible);
}

bool TMenuItem::Enabled() const
{
    return action_->isEnabled();
}

void TMenuItem::SetEnabled(bool enabled)
{
    action_->setEnabled(enabled);
    if (submenu_)
        submenu_->setEnabled(enabled);
}

std::string TMenuItem::ShortCut() const
{
    return action_->shortcut().toString(QKeySequence::PortableText).toStdString();
}

void TMenuItem::SetShortCut(const std::string& key)
{
    QList<QKeySequence> keys = action_->shortcuts();
    const QKeySequence shown(QString::fromStdString(key), QKeySequence::PortableText);
    if (keys.isEmpty())
        keys.append(shown);
    else
        keys[0] = shown;
    action_->setShortcuts(keys);
    // The window's keys work wherever its focus is.
    action_->setShortcutContext(Qt::WindowShortcut);
}

void TMenuItem::AddSecondaryShortCut(const std::string& key)
{
    QList<QKeySequence> keys = action_->shortcuts();
    if (keys.isEmpty())
        keys.append(QKeySequence());
    keys.append(QKeySequence(QString::fromStdString(key), QKeySequence::PortableText));
    action_->setShortcuts(keys);
}

void TMenuItem::SetChecked(bool checked)
{
    checked_ = checked;
    if (checked)
        action_->setCheckable(true);
    action_->setChecked(checked);
}

void TMenuItem::SetAutoCheck(bool autoCheck)
{
    autoCheck_ = autoCheck;
    action_->setCheckable(autoCheck || radioItem_ || checked_);
}

void TMenuItem::Chosen()
{
    if (autoCheck_)
        SetChecked(!checked_);
    Click();
}

void TMenuItem::Click()
{
    Fire(OnClick, this);
}

QAction* TMenuItem::Action() const
{
    return action_.get();
}

TMainMenu::TMainMenu(TForm* owner)
    : bar_(new QMenuBar())
{
    owner->SetMenu(this);
    owner->InsertComponent(this);
}

TMainMenu::~TMainMenu() = default;

void TMainMenu::Add(TMenuItem* item)
{
    items_.push_back(item);
    bar_->addAction(item->Action());
}

} // namespace zentriscal
