#pragma once

#include <memory>

namespace zentriscal {

// Any kind of picture a TPicture can hold. The program draws only on
// bitmaps; other kinds exist so that the rule "a canvas needs a bitmap"
// has something to refuse.
class TGraphic
{
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

} // namespace zentriscal
