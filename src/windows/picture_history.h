#pragma once

#include "graphics/image.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zentriscal {

// The main window's two pictures as they were at one moment, with what goes
// with them: whether the kaleidoscope was unsaved, and the name the title
// showed. A picture the window did not hold is null. Snapshots next to each
// other in the history share a picture that did not change between them.
struct PictureSnapshot
{
    std::shared_ptr<const Image> source;
    std::shared_ptr<const Image> kaleidoscope;
    bool unsaved = false;
    std::string titleName;
};

// The steps that changed the pictures in ways the user cannot get back
// otherwise (a load, Xfer2Source, a render), for Undo and Redo. Each step
// keeps the pictures of the other side of it: an undoable step the state
// before it, a redoable one the state after it. The pictures held stay
// within a budget of bytes; the oldest undo steps go first when a new one
// needs the room, then the redo steps farthest away.
class PictureHistory
{
public:
    static constexpr std::size_t kDefaultBudget = std::size_t(1) << 30;

    explicit PictureHistory(std::size_t budget = kDefaultBudget)
        : budget_(budget)
    { }

    // The change called name took the pictures from before to what they are
    // now: it is the step Undo takes back next, and nothing is left to redo.
    void Record(std::string name, PictureSnapshot before);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The name of the step Undo or Redo would take; empty if none.
    std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().name; }
    std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().name; }

    // Takes the last step back: returns the pictures to show again, and
    // keeps current (the pictures as they are now) for Redo. Call only when
    // CanUndo().
    PictureSnapshot Undo(PictureSnapshot current);
    // Takes the last undone step again. Call only when CanRedo().
    PictureSnapshot Redo(PictureSnapshot current);

    void Clear();
    // Drops every step on one side (the pictures before a step could not be
    // kept: a step past it would skip it).
    void ForgetUndo() { undo_.clear(); }
    void ForgetRedo() { redo_.clear(); }
    std::size_t Steps() const { return undo_.size() + redo_.size(); }
    // The bytes of the distinct pictures held.
    std::size_t BytesHeld() const;
    std::size_t Budget() const { return budget_; }
    void SetBudget(std::size_t budget);

    // A picture held by the newest steps with the same pixels as pixels,
    // for a snapshot to share instead of a copy; null if there is none.
    std::shared_ptr<const Image> SamePicture(const Image& pixels) const;

private:
    struct Step
    {
        std::string name;
        PictureSnapshot state;
    };

    void KeepWithinBudget();

    std::size_t budget_;
    // Oldest first: the back is the step taken next.
    std::deque<Step> undo_;
    std::deque<Step> redo_;
};

// Whether two pictures have the same size and the same pixels.
bool SamePixels(const Image& a, const Image& b);

// The bytes of a picture's pixels.
std::size_t PictureBytes(const Image& picture);

} // namespace zentriscal
