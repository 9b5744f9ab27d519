/*
 * Splits a file name at its one frame number field, and later puts a number in that place. Parse
 * gathers the text on either side of %d or %i, turning %% into a plain percent sign, and keeps the
 * optional 0 and one-digit width. NameOf joins the pieces around the padded number.
 */
#include "frame_names.h"

namespace zentriscal::tools {

std::optional<FrameNamePattern> FrameNamePattern::Parse(const std::string& name)
{
    FrameNamePattern pattern;
    bool haveField = false;
    std::string* text = &pattern.before_;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            *text += name[i];
            continue;
        }
        std::size_t j = i + 1;
        if (j < name.size() && name[j] == '%') {
            *text += '%';
            i = j;
            continue;
        }
        // A second field makes the whole name invalid: k%d_%d.png gives nullopt.
        if (haveField)
            return std::nullopt;
        if (j < name.size() && name[j] == '0') {
            pattern.zeroPadded_ = true;
            ++j;
        }
        if (j < name.size() && name[j] >= '1' && name[j] <= '9') {
            pattern.width_ = name[j] - '0';
            ++j;
        }
        if (j >= name.size() || (name[j] != 'd' && name[j] != 'i'))
            return std::nullopt;
        haveField = true;
        text = &pattern.after_;
        i = j;
    }
    if (!haveField)
        return std::nullopt;
    return pattern;
}

std::string FrameNamePattern::NameOf(long long frame) const
{
    std::string digits = std::to_string(frame);
    if (static_cast<int>(digits.size()) < width_) {
        const std::size_t padding = std::size_t(width_) - digits.size();
        // Zeros go after the minus sign: frame -5 with %03d becomes -05.
        if (zeroPadded_ && frame < 0)
            digits.insert(1, padding, '0');
        else
            digits.insert(0, padding, zeroPadded_ ? '0' : ' ');
    }
    return before_ + digits + after_;
}

bool LooksLikeFramePattern(const std::string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%')
            continue;
        if (i + 1 < name.size() && name[i + 1] == '%') {
            ++i;
            continue;
        }
        // A lone % is enough, even where Parse would give nullopt, as for k%x.bmp.
        return true;
    }
    return false;
}

} // namespace zentriscal::tools
