#pragma once

#include "background_job.h"
#include "graphics/exceptions.h"
#include "repaint_scheduler.h"
#include "settings_store.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zentriscal {

class NumberDialogInput;
struct FieldQuestion;
struct DialogField;
struct FileQuestion;

// What the program works on, owned by the application object: the program
// defines it (its pictures, histories and windows).
class DocumentBase
{
public:
    DocumentBase() = default;
    DocumentBase(const DocumentBase&) = delete;
    DocumentBase& operator=(const DocumentBase&) = delete;
    virtual ~DocumentBase() = default;
};

// The application object, Qt's one application instance: the message
// loop, the standard display of failures and the questions. StartApplication makes it; App()
// reaches it.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv);
    ~Application() override;

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Dispatches messages until the process ends (unless Terminate came
    // first).
    void Run();

    // Starts the count of Terminate calls afresh (for tests, which run many
    // starts in one process).
    void ForgetTerminations() { terminations_ = 0; }

    // Ends the message loop: Run returns once the handler under way has.
    // Before Run it makes Run return at once.
    void Terminate();
    // How many times Terminate was called since the count started.
    int Terminations() const { return terminations_; }

    // Runs whenever the layer is about to bring the screen up to date: after
    // every handler it dispatched, before the
    // pictures that changed are repainted. The program keeps what its windows
    // show (layout, status, check marks) in step with its state there, so
    // that every change reaches the screen in the same frame, whoever made
    // it. It never runs inside itself; a failure in it is shown like a
    // handler's.
    std::function<void()> OnRefresh;
    void Refresh();

    // The standard display of a failure: OnException when a hook is set;
    // otherwise a modal box titled Title() with a stop icon, an OK button and
    // the message, with "." added when its last character comes after ".".
    void ShowException(const Exception& failure);
    std::function<void(const Exception& failure)> OnException;

    // Asks a question that Yes or No answers and returns whether the answer
    // is Yes: OnQuestion answers it when a hook is set; otherwise a modal box
    // titled Title() with a question icon, the question as given, and the
    // buttons Yes and No. No is the default button, and Escape or the box's
    // close button answer No too, so that nothing is done by a slip of a key.
    bool AskYesNo(const std::string& question);
    std::function<bool(const std::string& question)> OnQuestion;

    // Asks a question that one of two buttons answers, captioned acceptText
    // and declineText, and returns whether the first was chosen. OnQuestion
    // answers it when a hook is set; otherwise a modal box as AskYesNo's,
    // with declineText the default button, and Escape or the box's close
    // button declining too.
    bool AskChoice(
        const std::string& question, const std::string& acceptText, const std::string& declineText);

    // Runs when the user logs out of the desktop and the desktop lets the
    // program ask: returns whether the program may end. Returning false asks
    // the desktop to cancel the logout, as its conventions have it.
    std::function<bool()> OnSessionEnding;

    // The document the program works on; a new one replaces the one held
    // (every start of the program's windows begins afresh).
    void SetDocument(std::unique_ptr<DocumentBase> document) { document_ = std::move(document); }
    DocumentBase* Document() const { return document_.get(); }

    // What the windows share: the pace of their repaints, the workers of
    // their background jobs, and the settings file.
    RepaintScheduler& Repaints() { return repaints_; }
    BackgroundWork& Background() { return background_; }
    SettingsStore& Settings() { return settings_; }

    // Answer the dialogs instead of the person when set (tests): the number
    // dialog once it is open, the dialog of fields, and the desktop's file
    // dialog.
    std::function<void(NumberDialogInput& dialog)> OnNumberDialogOpen;
    std::function<std::optional<std::vector<DialogField>>(const FieldQuestion& question)>
        OnAskFields;
    std::function<std::optional<std::string>(const FileQuestion& question)> OnAskFileName;

private:
    std::string title_;
    bool refreshing_ = false;
    int terminations_ = 0;
    RepaintScheduler repaints_;
    BackgroundWork background_;
    SettingsStore settings_;
    std::unique_ptr<DocumentBase> document_;
};

// Makes the application object and with it the window system, once per
// process (later calls return the one made): headless when the environment
// names the offscreen platform.
Application& StartApplication();
// The application object StartApplication made.
Application& App();

} // namespace zentriscal
