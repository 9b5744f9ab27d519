#pragma once

#include "classes.h"
#include "controls.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace zentriscal {

class TForm;

// One entry of a menu: a command, or (when it has items) a submenu.
class TMenuItem : public TComponent
{
public:
    explicit TMenuItem(TObject* owner);
    ~TMenuItem() override;

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_[static_cast<std::size_t>(index)]; }

    // Does what choosing the item does: runs OnClick.
    void Click();

    TNotifyEvent OnClick;

    // The layer's own access: the action that stands for the item in a menu
    // bar or menu.
    QAction* Action() const;

private:
    friend class TMainMenu;
    std::string caption_;
    std::vector<TMenuItem*> items_;
    std::unique_ptr<QAction> action_;
    std::unique_ptr<QMenu> submenu_;
};

// A form's menu bar.
class TMainMenu : public TComponent
{
public:
    explicit TMainMenu(TForm* owner);
    ~TMainMenu() override;

    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_[static_cast<std::size_t>(index)]; }

    QMenuBar* Bar() const { return bar_; }

private:
    std::vector<TMenuItem*> items_;
    QMenuBar* bar_;
};

} // namespace zentriscal
