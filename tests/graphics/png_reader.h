#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zentriscal::test {

// A picture read from a PNG file: width x height colours 0x00RRGGBB, row
// after row from the top (alpha dropped).
struct PngPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads a non-interlaced PNG of 8 bits per channel (grey, RGB, palette, grey
// with alpha or RGBA). Returns false, with the reason in `error`, for any
// other file.
bool ReadPng(const std::string& fileName, PngPicture& picture, std::string& error);

} // namespace zentriscal::test
