#pragma once

#include "graphic.h"
#include "image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zentriscal {

// What a picture control shows: nothing, a bitmap, or (in principle) another
// kind of graphic. Assigning one picture to another copies the graphic, so
// two pictures never share pixels.
class TPicture
{
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The graphic held, or nullptr for an empty picture.
    TGraphic* Graphic() const { return graphic_.get(); }
    // The bitmap held, or nullptr when the picture is empty or no bitmap.
    Image* Bitmap() const { return dynamic_cast<Image*>(graphic_.get()); }
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // Counts the changes of the graphic (not drawing on it): two equal
    // readings of one picture mean it still holds the same graphic.
    std::uint64_t Generation() const { return generation_; }

    // Holds a copy of source's graphic (or nothing, if source is empty).
    void Assign(const TPicture& source);
    // Holds the given graphic (nullptr empties the picture).
    void SetGraphic(std::unique_ptr<TGraphic> graphic);

    // Replaces the picture by the file's content, read by the format that
    // the name's extension selects (the text after the last "." that no "/"
    // follows, in any case; see picture_formats.h). On any failure the
    // picture stays as it was and the failure's message is the one the user
    // is shown:
    //   "Unknown picture file extension (.%s)", "Cannot open file %s",
    //   "Bitmap image is not valid", "Stream read error", ...
    void LoadFromFile(const std::string& fileName);

    // Writes the picture under exactly this name in the format that the
    // name's extension selects (a name without one is written as a 24-bit
    // BMP), or does nothing when the picture is empty. An extension that no
    // format writes is refused before anything is written. An existing file
    // is replaced only once the new one is complete (safe_file_write.h).
    void SaveToFile(const std::string& fileName) const;

    // Runs after every change of the graphic (not after drawing on it).
    std::function<void()> OnChange;

private:
    void Changed();

    std::unique_ptr<TGraphic> graphic_;
    std::uint64_t generation_ = 0;
};

// The extension of a file name: the text after its last "." when no "/"
// follows that "."; empty otherwise.
std::string PictureFileExtension(const std::string& fileName);

} // namespace zentriscal
