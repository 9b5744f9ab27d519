#pragma once

#include "classes.h"
#include "controls.h"

#include <string>

class QStatusBar;

namespace zentriscal {

class TForm;

// The bar along the bottom of a form, below its client area (it never
// covers the controls there): a row of text panels from the left, and at
// the right a progress bar with a button beside it, shown while a long
// operation runs.
class TStatusBar : public TComponent
{
public:
    explicit TStatusBar(TForm* owner);
    ~TStatusBar() override;

    // The panels, left to right; new panels are empty.
    int PanelCount() const;
    void SetPanelCount(int count);
    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);

    // The progress bar and its button, shown or hidden together.
    bool ProgressVisible() const;
    void SetProgressVisible(bool visible);
    // How far the operation has come, 0 to 100.
    int Progress() const;
    void SetProgress(int percent);
    std::string ButtonCaption() const;
    void SetButtonCaption(const std::string& caption);
    // Does what pressing the button does.
    void ClickButton();

    TNotifyEvent OnButtonClick;

    // The layer's own access to the bar.
    QStatusBar* Bar() const;

private:
    struct Widgets;
    Widgets* widgets_;
};

} // namespace zentriscal
