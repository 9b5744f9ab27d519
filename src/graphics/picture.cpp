/*
 * Holds at most one bitmap and moves it to and from files, with the format chosen by the file
 * name's extension. Assigning and loading both end in SetBitmap, which replaces the bitmap and
 * announces the change.
 */
#include "picture.h"

#include "bmp_codec.h"
#include "exceptions.h"
#include "picture_formats.h"

namespace zentriscal {

void HeldPicture::Assign(const HeldPicture& source)
{
    // Assigning a picture to itself counts as no change: no new generation, no OnChange.
    if (&source == this)
        return;
    SetBitmap(source.bitmap_ ? std::make_unique<Image>(*source.bitmap_) : nullptr);
}

void HeldPicture::SetBitmap(std::unique_ptr<Image> bitmap)
{
    bitmap_ = std::move(bitmap);
    Changed();
}

void HeldPicture::Changed()
{
    // Raised before the callback, so a handler already sees the new generation.
    ++generation_;
    if (OnChange)
        OnChange();
}

std::string PictureFileExtension(const std::string& fileName)
{
    const auto dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" gives an empty result, "c.tar.gz"
    // gives "gz".
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos)
        return {};
    return fileName.substr(dot + 1);
}

void HeldPicture::LoadFromFile(const std::string& fileName)
{
    const std::string extension = PictureFileExtension(fileName);
    const PictureFileFormat format = FindPictureFileFormat(extension);
    if (extension.empty() || !format.read)
        throw InvalidPictureError("Unknown picture file extension (." + extension + ")");
    // The read finishes first, so when it throws the held bitmap stays.
    SetBitmap(format.read(fileName));
}

void HeldPicture::SaveToFile(const std::string& fileName, const EncodeOptions& options) const
{
    const Image* bitmap = Bitmap();
    if (!bitmap)
        return;
    const std::string extension = PictureFileExtension(fileName);
    // A name without an extension is written as BMP, and options go unused.
    if (extension.empty()) {
        WriteBmpFile(*bitmap, fileName);
        return;
    }
    const PictureFileFormat format = FindPictureFileFormat(extension);
    if (!format.write)
        throw InvalidPictureError("Cannot save a picture as ." + extension
            + ": the file name must end in " + WritableExtensionList());
    format.write(*bitmap, fileName, options);
}

} // namespace zentriscal
