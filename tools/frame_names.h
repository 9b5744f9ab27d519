#pragma once

#include <optional>
#include <string>

namespace zentriscal::tools {

// A file name with one printf-style frame number field, such as
// "frames/k%04d.png": the text before the field, the field's width and
// padding, the text after it. Only %d and %i with an optional "0" flag and a
// width of at most 9 make a field; "%%" stands for one "%". The name is
// never handed to printf: the number is put in here.
class FrameNamePattern
{
public:
    // The pattern of name, or nothing when name holds no field, more than
    // one, or any other "%" conversion.
    static std::optional<FrameNamePattern> Parse(const std::string& name);

    // The file name of frame number (from 0), as printf would write it.
    std::string NameOf(long long frame) const;

private:
    std::string before_;
    std::string after_;
    int width_ = 0;
    bool zeroPadded_ = false;
};

// Whether name holds a "%" other than "%%": a name meant as a pattern.
bool LooksLikeFramePattern(const std::string& name);

} // namespace zentriscal::tools
