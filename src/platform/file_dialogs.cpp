/*
 * Asks for the name of a picture file with Qt's file dialogs, or through the application's
 * OnAskFileName when that is set. AskFileName turns the question into a start path and a filter
 * text, which FileFilters builds from the extensions.
 */
#include "file_dialogs.h"

#include "application.h"

#include <QFile>
#include <QFileDialog>
#include <QMainWindow>

namespace zentriscal {

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Patterns(const std::vector<std::string>& extensions)
{
    std::string patterns;
    for (const std::string& extension : extensions) {
        // Lists both spellings for file systems that tell case apart: "bmp" gives "*.bmp *.BMP".
        for (const std::string& spelling : { extension, Upper(extension) }) {
            if (!patterns.empty())
                patterns += ' ';
            patterns += "*." + spelling;
        }
    }
    return patterns;
}

} // namespace

std::string FileFilters(const std::vector<std::string>& extensions)
{
    // Qt separates filters by ";;". For "bmp" alone the result is "Pictures (*.bmp *.BMP);;BMP
    // (*.bmp *.BMP);;All files (*)".
    std::string filters = "Pictures (" + Patterns(extensions) + ")";
    for (const std::string& extension : extensions)
        filters += ";;" + Upper(extension) + " (" + Patterns({ extension }) + ")";
    return filters + ";;All files (*)";
}

std::optional<std::string> AskFileName(QWidget* parent, const FileQuestion& question)
{
    if (App().OnAskFileName)
        return App().OnAskFileName(question);
    QString start = QString::fromStdString(question.folder);
    if (!question.name.empty())
        start = QDir(start).filePath(QString::fromStdString(question.name));
    const QString title = QString::fromStdString(question.title);
    const QString filters = QString::fromStdString(FileFilters(question.extensions));
    QWidget* owner = parent ? parent : nullptr;
    const QString chosen = question.kind == FileQuestion::Kind::Open
        ? QFileDialog::getOpenFileName(owner, title, start, filters)
        : QFileDialog::getSaveFileName(owner, title, start, filters);
    if (chosen.isEmpty())
        return std::nullopt;
    // Encoded as the file system spells names, so the result can be passed to file calls directly.
    return QFile::encodeName(chosen).toStdString();
}

} // namespace zentriscal
