/*
 * Looks up the written video formats by extension and puts extensions into lists for messages.
 */
#include "video_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

namespace zentriscal {

const VideoFileFormat* FindVideoFileFormat(const std::string& extension)
{
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const VideoFileFormat& format : kVideoFileFormats) {
        // The pointer leads into the constant table, so it stays valid and is not to be freed.
        if (lower == format.extension)
            return &format;
    }
    return nullptr;
}

std::string ExtensionList(std::span<const char* const> extensions, const std::string& last)
{
    std::string list;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        // The word replaces the comma only before the last of several: one extension alone gives
        // ".mp4", two with "and" give ".mp4 and .webm".
        if (i > 0)
            list += i + 1 == extensions.size() && !last.empty() ? " " + last + " " : ", ";
        list += std::string(".") + extensions[i];
    }
    return list;
}

std::span<const char* const> VideoFileExtensions()
{
    // Static, because the returned span only points at the array; it is filled on the first call.
    static const auto extensions = [] {
        std::array<const char*, std::size(kVideoFileFormats)> names {};
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = kVideoFileFormats[i].extension;
        return names;
    }();
    return extensions;
}

} // namespace zentriscal
