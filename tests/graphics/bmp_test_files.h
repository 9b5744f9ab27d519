#pragma once

// Helpers of the picture file tests: a scratch folder, whole-file reads and
// writes, a builder of small BMP files with chosen header fields, and the
// check that failed loads leave a picture alone.

#include "common/bmp_builder.h"
#include "common/failure_message.h"
#include "common/file_contents.h"
#include "graphics/image.h"
#include "graphics/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zentriscal::test {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the test ends.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "zentriscal-bmp-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot create a scratch folder";
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // The names of everything in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline Bytes ReadAll(const std::string& fileName)
{
    const std::string bytes = zentriscal::test::FileContents(fileName);
    return Bytes(bytes.begin(), bytes.end());
}

inline void WriteAll(const std::string& fileName, const Bytes& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << fileName;
}

inline std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16)
        | (std::uint32_t(b[at + 3]) << 24);
}

// A picture whose every pixel differs from its neighbours in each channel.
inline void FillPattern(Image& bitmap)
{
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            row[x] = 0xFF000000u | (std::uint32_t(x * 7 + y * 13) & 0xFF) << 16
                | (std::uint32_t(x * 31 + y * 3) & 0xFF) << 8 | (std::uint32_t(x + y * 101) & 0xFF);
    }
}

inline bool SamePixels(const Image& a, const Image& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if ((a.ScanLine(y)[x] & 0xFFFFFF) != (b.ScanLine(y)[x] & 0xFFFFFF))
                return false;
    return true;
}

struct FailedLoad
{
    std::string name;
    std::string message;
};

// Loads each name into a picture that holds a pattern: each load must fail
// with its message and leave the picture as it was (the same bitmap, the
// same pixels, no change reported).
inline void ExpectFailedLoadsLeaveThePicture(const std::vector<FailedLoad>& loads)
{
    HeldPicture picture;
    Image original(5, 4);
    FillPattern(original);
    picture.SetBitmap(std::make_unique<Image>(original));
    const Image* held = picture.Bitmap();
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    for (const FailedLoad& load : loads) {
        SCOPED_TRACE(load.name);
        EXPECT_EQ(LoadFailure(picture, load.name), load.message);
        EXPECT_EQ(picture.Bitmap(), held);
        const Image* bitmap = picture.Bitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_TRUE(SamePixels(*bitmap, original));
    }
    EXPECT_EQ(changes, 0);
}

} // namespace zentriscal::test
