#pragma once

#include <QStatusBar>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;

namespace zentriscal {

// The main window's status bar: a row of text panels from the left, and at
// the right a progress bar with a button beside it, shown while a long
// operation runs.
class StatusBar : public QStatusBar
{
public:
    // Becomes the window's status bar.
    explicit StatusBar(QMainWindow* window);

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

    std::function<void()> onButtonClick;

private:
    std::vector<QLabel*> panels_;
    QProgressBar* progress_;
    QPushButton* button_;
};

} // namespace zentriscal
