#pragma once

#include <memory>
#include <string>

class QTextBrowser;

namespace zentriscal {

// The program's help window: the help file shown from its top, as
// Markdown; its links lead to the file's headings, and Esc closes it.
class HelpViewer
{
public:
    HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;
    ~HelpViewer();

    // Shows the file, titled title + " Help", from its top and in front; a
    // missing or unreadable file is reported in the window instead.
    void Show(const std::string& fileName, const std::string& title);

    // The file shown last, the text shown now, and whether the window is
    // open (for tests).
    const std::string& FileName() const { return fileName_; }
    std::string Text() const;
    bool Visible() const;

private:
    std::unique_ptr<QTextBrowser> browser_;
    std::string fileName_;
};

} // namespace zentriscal
