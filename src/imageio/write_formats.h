#pragma once

#include <string>

namespace zentriscal {

// Who encodes a format: the program's own PNG writer (png_writer.h),
// libwebp (webp_writer.h), or Qt's image plug-ins.
enum class PictureEncoder { Png, Webp, Qt };

// A format that the program writes, by the extension that names it.
struct WriteFormat
{
    const char* extension;
    PictureEncoder encoder;
    const char* qtName; // the Qt plug-in's name, for PictureEncoder::Qt
    int maxSide; // the encoder's largest width and height; 0 for no limit of its own
    int quality; // Qt's writer: -1 for the encoder's default
    int compression; // Qt's writer: -1 for the encoder's default
};

// PNG and WebP by their own writers; JPEG at quality 92 and TIFF with LZW
// compression through Qt.
inline constexpr WriteFormat kWriteFormats[] = {
    { "png", PictureEncoder::Png, nullptr, 0, -1, -1 },
    { "jpg", PictureEncoder::Qt, "jpeg", 65500, 92, -1 },
    { "jpeg", PictureEncoder::Qt, "jpeg", 65500, 92, -1 },
    { "webp", PictureEncoder::Webp, nullptr, 16383, -1, -1 },
    { "tif", PictureEncoder::Qt, "tiff", 0, -1, 1 },
    { "tiff", PictureEncoder::Qt, "tiff", 0, -1, 1 },
};

// The format that the extension (any letter case) names, or nullptr.
const WriteFormat* FindWriteFormat(const std::string& extension);

} // namespace zentriscal
