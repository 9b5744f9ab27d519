#include "picture.h"

#include "bmp_codec.h"
#include "exceptions.h"

#include <algorithm>
#include <cctype>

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
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != "bmp")
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
    SetGraphic(ReadBmpFile(fileName));
}

void TPicture::SaveToFile(const std::string& fileName) const
{
    if (!graphic_)
        return;
    const TBitmap* bitmap = Bitmap();
    if (!bitmap)
        throw EInvalidGraphic("Bitmap image is not valid");
    WriteBmpFile(*bitmap, fileName);
}

} // namespace zentriscal
