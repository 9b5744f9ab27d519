/*
 * Wraps the format functions so that their exceptions reach the user as a file name with a cause.
 * Reading and writing both look at the file system first, then find the format by extension, and
 * only then call its function. An exception caught from that call is thrown again as the same type
 * with a new message; types not caught here pass through unchanged. The early checks only predict,
 * since the file can change before it is opened, so the catch blocks still handle failures to open
 * or create.
 */
#include "picture_files.h"

#include "bmp_codec.h"
#include "exceptions.h"
#include "file_problems.h"
#include "picture.h"
#include "picture_formats.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zentriscal {

namespace {

constexpr char kNoName[] = "No file name was given";

// A message as the second half of a sentence: its first letter in lower case.
std::string AsCause(std::string message)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    if (!message.empty())
        message.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// Why a picture cannot be written under the name, or empty when nothing
// is known against it before trying.
std::string WriteProblem(const std::string& fileName)
{
    // With an error code the queries do not throw: one that fails counts as false.
    std::error_code error;
    const std::filesystem::path path(fileName);
    if (std::filesystem::is_directory(path, error))
        return "it is a folder";
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (!std::filesystem::is_directory(folder, error))
        return "its folder does not exist";
    const bool exists = std::filesystem::exists(path, error);
    // An existing file is tested itself, a new name by its folder. Only EACCES is reported;
    // another error, such as a read-only file system, is left to the write.
    if (::access((exists ? path : folder).c_str(), W_OK) != 0 && errno == EACCES)
        return "permission denied";
    return {};
}

} // namespace

std::unique_ptr<Image> ReadPictureFile(const std::string& fileName)
{
    if (fileName.empty())
        throw FileOpenError(kNoName);
    // Comes before the format lookup, so a problem with the file itself is reported ahead of an
    // unknown extension.
    if (const std::string problem = ReadProblem(fileName); !problem.empty())
        throw FileOpenError(CannotOpenMessage(fileName, problem));
    const PictureFileFormat format = FindPictureFileFormat(PictureFileExtension(fileName));
    if (!format.read)
        throw InvalidPictureError(
            CannotOpenMessage(fileName, "it is not a picture Zentriscal reads"));
    try {
        return format.read(fileName);
    } catch (const InvalidPictureError&) {
        throw InvalidPictureError(
            CannotOpenMessage(fileName, "it is not a picture Zentriscal reads"));
    } catch (const FileReadError&) {
        throw FileReadError(CannotOpenMessage(fileName, "it is damaged or cut short"));
    } catch (const PictureTooLargeError& failure) {
        throw PictureTooLargeError(CannotOpenMessage(fileName, "the " + AsCause(failure.Message)));
    } catch (const FileOpenError&) {
        // The file went or changed between the look and the read.
        const std::string problem = ReadProblem(fileName);
        throw FileOpenError(
            CannotOpenMessage(fileName, problem.empty() ? "it cannot be read" : problem));
    }
}

void WritePictureFile(
    const Image& bitmap, const std::string& fileName, const EncodeOptions& options)
{
    if (fileName.empty())
        throw FileCreateError(kNoName);
    const std::string prefix = "Cannot save file " + fileName + ": ";
    if (const std::string problem = WriteProblem(fileName); !problem.empty())
        throw FileCreateError(prefix + problem);
    const std::string extension = PictureFileExtension(fileName);
    const PictureFileFormat format = FindPictureFileFormat(extension);
    // An empty extension passes on to the BMP writer below, while an extension without a writer
    // stops here, before the target is touched.
    if (!extension.empty() && !format.write)
        throw InvalidPictureError(prefix + "the name must end in " + WritableExtensionList());
    try {
        if (extension.empty())
            WriteBmpFile(bitmap, fileName);
        else
            format.write(bitmap, fileName, options);
    } catch (const FileCreateError&) {
        // The caught message is dropped because one like "Cannot create file <name>" would only
        // repeat the name.
        throw FileCreateError(prefix + "it cannot be created");
    } catch (const FileWriteError& failure) {
        throw FileWriteError(prefix + AsCause(failure.Message));
    } catch (const InvalidPictureError& failure) {
        throw InvalidPictureError(prefix + AsCause(failure.Message));
    }
}

} // namespace zentriscal
