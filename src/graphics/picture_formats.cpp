/*
 * Keeps one table from extension to reader and writer, which registration fills and the lookups
 * and lists read. Keys go through LowerCaseExtension on both sides, so "PNG" and "png" meet in the
 * same entry.
 */
#include "picture_formats.h"

#include "bmp_codec.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace zentriscal {

namespace {

// BMP has no options.
void WriteBmpWithOptions(const Image& bitmap, const std::string& fileName, const EncodeOptions&)
{
    WriteBmpFile(bitmap, fileName);
}

// The table, keyed by lower-case extension, with the program's own BMP codec.
std::map<std::string, PictureFileFormat>& Formats()
{
    // Built on the first call, so a registration made during static initialization already finds
    // the table with BMP in it.
    static std::map<std::string, PictureFileFormat> formats {
        { "bmp", { &ReadBmpFile, &WriteBmpWithOptions } },
    };
    return formats;
}

std::vector<std::string> ExtensionsWhere(bool (*has)(const PictureFileFormat&))
{
    std::vector<std::string> extensions;
    // The map iterates in key order, which is what makes the lists sorted.
    for (const auto& [extension, format] : Formats())
        if (has(format))
            extensions.push_back(extension);
    return extensions;
}

} // namespace

std::string LowerCaseExtension(std::string extension)
{
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

void RegisterPictureFileFormat(const std::string& extension, PictureFileFormat format)
{
    // Creates an entry with both functions null for a new extension. Registering only a writer for
    // "BMP" therefore replaces that writer and keeps ReadBmpFile.
    PictureFileFormat& entry = Formats()[LowerCaseExtension(extension)];
    if (format.read)
        entry.read = format.read;
    if (format.write)
        entry.write = format.write;
}

PictureFileFormat FindPictureFileFormat(const std::string& extension)
{
    const auto& formats = Formats();
    // Uses find, not the index operator, so that looking up an unknown extension adds no entry.
    const auto found = formats.find(LowerCaseExtension(extension));
    return found == formats.end() ? PictureFileFormat {} : found->second;
}

std::vector<std::string> ReadablePictureExtensions()
{
    return ExtensionsWhere([](const PictureFileFormat& format) { return format.read != nullptr; });
}

std::vector<std::string> WritablePictureExtensions()
{
    return ExtensionsWhere([](const PictureFileFormat& format) { return format.write != nullptr; });
}

std::string ReadablePictureMask()
{
    std::string mask;
    for (const std::string& extension : ReadablePictureExtensions())
        mask += (mask.empty() ? "*." : ";*.") + extension;
    return mask;
}

std::string WritableExtensionList()
{
    const std::vector<std::string> extensions = WritablePictureExtensions();
    std::string list;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        // With bmp, jpg and png, i = 1 adds ", " and i = 2, the last, adds " or "; a single
        // extension gets neither.
        if (i > 0)
            list += i + 1 == extensions.size() ? " or " : ", ";
        list += "." + extensions[i];
    }
    return list;
}

} // namespace zentriscal
