#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zentriscal {

// The failures the program meets. Each carries its message exactly as the
// user is shown it (the standard display may add a final ".").
class Exception : public std::exception
{
public:
    explicit Exception(std::string message)
        : Message(std::move(message))
    { }
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A request that the object cannot carry out in its present state.
class InvalidOperationError : public Exception
{
    using Exception::Exception;
};

// A picture file of an unknown kind, or one whose content is not valid.
class InvalidPictureError : public Exception
{
    using Exception::Exception;
};

// The message of a picture whose pixels cannot be had: a BMP file whose data
// breaks the format's rules, or a picture that holds no bitmap.
inline constexpr char kBitmapNotValid[] = "Bitmap image is not valid";

// A file that cannot be opened for reading.
class FileOpenError : public Exception
{
    using Exception::Exception;
};

// A file that cannot be created for writing.
class FileCreateError : public Exception
{
    using Exception::Exception;
};

// A file that ends before the data it announces.
class FileReadError : public Exception
{
    using Exception::Exception;
};

// A file that cannot be written to its end.
class FileWriteError : public Exception
{
    using Exception::Exception;
};

// A picture larger than memory can hold.
class PictureTooLargeError : public Exception
{
    using Exception::Exception;
};

} // namespace zentriscal

namespace zentriscal {

// A folder or drive that cannot be read.
class FolderReadError : public Exception
{
    using Exception::Exception;
};

} // namespace zentriscal

namespace zentriscal {

// A failure's message as the user is shown it: a "." is added when the last
// character's code is above that of ".".
inline std::string DisplayedMessage(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

} // namespace zentriscal
