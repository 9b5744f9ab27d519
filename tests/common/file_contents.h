#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace zentriscal::test {

// Every byte of a file, or nothing when it cannot be read.
inline std::string FileContents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace zentriscal::test
