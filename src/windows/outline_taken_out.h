#pragma once

#include "graphics/image.h"

#include <cstdint>
#include <memory>

namespace zentriscal {

class MainWindow;
class PictureView;
class HeldPicture;

// The wedge outline is a view aid, not part of the source picture: while a
// render samples the picture (or its pixels are kept for Undo), the outline
// is taken out of it, and put back when the scope ends (however it ends) if
// the picture is still the same one and no outline was drawn meanwhile.
// While it is out, the outline counts as fresh, so that one drawn meanwhile
// (the source view shown while a command runs) erases nothing. A scope
// opened inside another finds the outline already out.
class OutlineTakenOut
{
public:
    explicit OutlineTakenOut(MainWindow& form);
    ~OutlineTakenOut();
    OutlineTakenOut(const OutlineTakenOut&) = delete;
    OutlineTakenOut& operator=(const OutlineTakenOut&) = delete;

private:
    HeldPicture& picture_;
    PictureView* canvas_;
    std::uint64_t generation_ = 0;
    std::int32_t freshBefore_ = 0;
    bool takenOut_ = false;
};

// A copy of the source picture (which must hold a bitmap) without the wedge
// outline the selector may have drawn into it, for a worker to read.
std::unique_ptr<const Image> CleanSource(MainWindow& form);

} // namespace zentriscal
