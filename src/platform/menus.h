#pragma once

#include "classes.h"
#include "controls.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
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
    // The caption "-" makes the item a separator line.
    void SetCaption(const std::string& caption);

    // The key that chooses the item from anywhere in its window, as the menu
    // shows it ("Ctrl+O", "F5", "Esc", "["); empty for none. Secondary keys
    // choose it too without being shown.
    std::string ShortCut() const;
    void SetShortCut(const std::string& key);
    void AddSecondaryShortCut(const std::string& key);

    // A check mark beside the caption. With AutoCheck, choosing the item
    // turns it over before OnClick runs; otherwise only SetChecked does.
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool autoCheck);
    // A radio item: drawn as one of a group (the radio items of the same
    // menu), of which the one checked is the current choice.
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool radioItem);
    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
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
    // The user chose the item (menu or key).
    void Chosen();
    std::string caption_;
    bool checked_ = false;
    bool autoCheck_ = false;
    bool radioItem_ = false;
    std::vector<TMenuItem*> items_;
    // The group the menu's radio items are drawn as.
    std::unique_ptr<QActionGroup> radioGroup_;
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
