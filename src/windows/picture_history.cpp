/*
 * Keeps two stacks of picture snapshots and moves a step from one to the other, trading the
 * caller's current pictures for the stored ones. Adding a step or changing the budget ends with
 * trimming from the old end. Pictures are shared by pointer, so one held by several steps counts
 * once.
 */
#include "picture_history.h"

#include <cstring>
#include <unordered_set>
#include <utility>

namespace zentriscal {

bool SamePixels(const Image& a, const Image& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    return &a == &b || PictureBytes(a) == 0
        || std::memcmp(a.Bits(), b.Bits(), PictureBytes(a)) == 0;
}

std::size_t PictureBytes(const Image& picture)
{
    // Widened before multiplying: 50000 x 50000 pixels take 10,000,000,000 bytes, more than an int
    // holds.
    return std::size_t(picture.Width()) * std::size_t(picture.Height()) * sizeof(std::uint32_t);
}

void PictureHistory::Record(std::string name, PictureSnapshot before)
{
    redo_.clear();
    undo_.push_back({ std::move(name), std::move(before) });
    KeepWithinBudget();
}

PictureSnapshot PictureHistory::Undo(PictureSnapshot current)
{
    // Taken out before the trimming below, so the step being returned is neither counted nor
    // dropped.
    Step step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back({ step.name, std::move(current) });
    KeepWithinBudget();
    return std::move(step.state);
}

PictureSnapshot PictureHistory::Redo(PictureSnapshot current)
{
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back({ step.name, std::move(current) });
    KeepWithinBudget();
    return std::move(step.state);
}

void PictureHistory::Clear()
{
    undo_.clear();
    redo_.clear();
}

std::size_t PictureHistory::BytesHeld() const
{
    std::unordered_set<const Image*> counted;
    std::size_t bytes = 0;
    const auto count = [&](const std::shared_ptr<const Image>& picture) {
        if (picture && counted.insert(picture.get()).second)
            bytes += PictureBytes(*picture);
    };
    for (const auto* steps : { &undo_, &redo_ })
        for (const Step& step : *steps) {
            count(step.state.source);
            count(step.state.kaleidoscope);
        }
    return bytes;
}

void PictureHistory::SetBudget(std::size_t budget)
{
    budget_ = budget;
    KeepWithinBudget();
}

void PictureHistory::KeepWithinBudget()
{
    // Counted anew after each drop, since a picture shared with a remaining step frees nothing. A
    // step larger than the budget goes too, even the newest.
    while (!undo_.empty() && BytesHeld() > budget_)
        undo_.pop_front();
    while (!redo_.empty() && BytesHeld() > budget_)
        redo_.pop_front();
}

std::shared_ptr<const Image> PictureHistory::SamePicture(const Image& pixels) const
{
    for (const auto* steps : { &undo_, &redo_ }) {
        if (steps->empty())
            continue;
        const PictureSnapshot& newest = steps->back().state;
        // Only the two newest states are compared, which bounds the pixel comparisons to four.
        for (const auto& held : { newest.source, newest.kaleidoscope })
            if (held && SamePixels(*held, pixels))
                return held;
    }
    return nullptr;
}

} // namespace zentriscal
