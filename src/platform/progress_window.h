#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace zentriscal {

// A small window over parent that follows a long job: a line of text, a
// progress bar and Cancel. The parent stays usable meanwhile. Cancel, Esc
// and the window's close button all ask the job to stop: OnCancel runs
// (through the layer's dispatch) the first time, and the window says
// "Stopping…" until its owner closes it.
class ProgressWindow
{
public:
    ProgressWindow(QWidget* parent, const std::string& title);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    void Show();
    void Close();
    bool Visible() const;

    // fraction is clamped to 0 .. 1; text is the line above the bar.
    void SetProgress(double fraction, const std::string& text);
    int Percent() const;
    std::string Text() const;

    // What pressing Cancel does.
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    std::function<void()> OnCancel;

    QWidget* Window() const;

private:
    struct Widgets;
    std::unique_ptr<Widgets> widgets_;
    bool cancelled_ = false;
};

} // namespace zentriscal
