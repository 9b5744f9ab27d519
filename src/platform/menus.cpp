#include "menus.h"

#include "dispatch.h"
#include "forms.h"

#include <QAction>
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
    // that pumps messages leaves the menu bar usable.
    QObject::connect(
        action_.get(), &QAction::triggered, action_.get(), [this] { Click(); },
        Qt::QueuedConnection);
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetCaption(const std::string& caption)
{
    caption_ = caption;
    action_->setText(QString::fromStdString(caption));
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
