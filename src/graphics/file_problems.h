#pragma once

#include <string>

namespace zentriscal {

// The words every failure to open a file is told in, pictures and videos
// alike: "Cannot open file <name>: <cause>", the cause a clause in lower
// case ("it does not exist", "it is damaged or cut short").
std::string CannotOpenMessage(const std::string& fileName, const std::string& cause);

// Why the named file cannot be opened for reading ("it does not exist", "it
// is a folder", "permission denied", "it cannot be read"), or empty when it
// can.
std::string ReadProblem(const std::string& fileName);

} // namespace zentriscal
