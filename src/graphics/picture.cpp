#include "picture.h"

#include "bmp_codec.h"
#include "exceptions.h"
#include "picture_formats.h"

namespace zentriscal {

void TPicture::Assign(const TPicture& source)
{
    if (&source == this)
        return;
    SetGraphic(source.graphic_ ? source.graphic_->Clone() : nullptr);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    Changed();
}

void TPicture::Changed()
{
    ++generation_;
    if (OnChange)
        OnChange();
}

std::string PictureFileExtension(const std::string& fileName)
{
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos)
        return {};
    return fileName.substr(dot + 1);
}

void TPicture::LoadFromFile(const std::string& fileName)
{
    const std::string extension = PictureFileExtension(fileName);
    const PictureFileFormat format = FindPictureFileFormat(extension);
    if (extension.empty() || !format.read)
        throw InvalidPictureError("Unknown picture file extension (." + extension + ")");
    SetGraphic(format.read(fileName));
}

void TPicture::SaveToFile(const std::string& fileName) const
{
    if (!graphic_)
        return;
    const Image* bitmap = Bitmap();
    if (!bitmap)
        throw InvalidPictureError(kBitmapNotValid);
    const std::string extension = PictureFileExtension(fileName);
    if (extension.empty()) {
        WriteBmpFile(*bitmap, fileName);
        return;
    }
    const PictureFileFormat format = FindPictureFileFormat(extension);
    if (!format.write)
        throw InvalidPictureError("Cannot save a picture as ." + extension
            + ": the file name must end in " + WritableExtensionList());
    format.write(*bitmap, fileName);
}

} // namespace zentriscal
