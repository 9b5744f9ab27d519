#pragma once

#include <string>

namespace zentriscal {

// A format that Qt's image plug-ins write, by the extension that names it.
struct QtWriteFormat
{
    const char* extension;
    const char* qtName;
    int maxSide; // the encoder's largest width and height; 0 for no limit of its own
    int quality; // -1: the encoder's default
    int compression; // -1: the encoder's default
};

// JPEG at quality 92; WebP lossless (quality 100), so that nothing of the
// kaleidoscope is lost; TIFF with LZW compression.
inline constexpr QtWriteFormat kQtWriteFormats[] = {
    { "png", "png", 0, -1, -1 },
    { "jpg", "jpeg", 65500, 92, -1 },
    { "jpeg", "jpeg", 65500, 92, -1 },
    { "webp", "webp", 16383, 100, -1 },
    { "tif", "tiff", 0, -1, 1 },
    { "tiff", "tiff", 0, -1, 1 },
};

// The format that the extension (any letter case) names, or nullptr.
const QtWriteFormat* FindQtWriteFormat(const std::string& extension);

} // namespace zentriscal
