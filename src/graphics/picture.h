#pragma once

#include "image.h"
#include "picture_formats.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zentriscal {

// What a picture view shows: nothing, or a bitmap. Assigning one picture to
// another copies the bitmap, so two pictures never share pixels.
class HeldPicture
{
public:
    HeldPicture() = default;
    HeldPicture(const HeldPicture&) = delete;
    HeldPicture& operator=(const HeldPicture&) = delete;

    // The bitmap held, or nullptr for an empty picture.
    Image* Bitmap() const { return bitmap_.get(); }
    int Width() const { return bitmap_ ? bitmap_->Width() : 0; }
    int Height() const { return bitmap_ ? bitmap_->Height() : 0; }
    // Counts the changes of the bitmap (not drawing on it): two equal
    // readings of one picture mean it still holds the same bitmap.
    std::uint64_t Generation() const { return generation_; }

    // Holds a copy of source's bitmap (or nothing, if source is empty).
    void Assign(const HeldPicture& source);
    // Holds the given bitmap (nullptr empties the picture).
    void SetBitmap(std::unique_ptr<Image> bitmap);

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
    // The options reach the formats that have them.
    void SaveToFile(const std::string& fileName, const EncodeOptions& options = {}) const;

    // Runs after every change of the bitmap (not after drawing on it).
    std::function<void()> OnChange;

private:
    void Changed();

    std::unique_ptr<Image> bitmap_;
    std::uint64_t generation_ = 0;
};

// The extension of a file name: the text after its last "." when no "/"
// follows that "."; empty otherwise.
std::string PictureFileExtension(const std::string& fileName);

} // namespace zentriscal
