// The history behind Undo and Redo: the steps walked both ways, a new step
// dropping what was undone, and the pictures kept within the memory budget,
// the oldest going first.

#include "windows/picture_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace zentriscal;

namespace {

// A picture told apart from others of its size by its first pixel.
std::shared_ptr<const Image> Picture(int width, int height, Colour mark)
{
    // Only the first pixel is set; the rest stay as the constructor leaves them, so two pictures
    // of one size and mark are equal pixel for pixel yet remain separate objects.
    auto bitmap = std::make_shared<Image>(width, height);
    bitmap->canvas.SetPixel(0, 0, mark);
    return bitmap;
}

// Either picture may be null. The pointers are moved in rather than the images copied, so
// Snapshot(a, a) refers to one image twice, which the memory counts below depend on.
PictureSnapshot Snapshot(
    std::shared_ptr<const Image> source, std::shared_ptr<const Image> kaleidoscope)
{
    PictureSnapshot snapshot;
    snapshot.source = std::move(source);
    snapshot.kaleidoscope = std::move(kaleidoscope);
    return snapshot;
}

// The picture is dereferenced unchecked, so it must not be null.
Colour Mark(const std::shared_ptr<const Image>& picture)
{
    return picture->canvas.GetPixel(0, 0);
}

// Four bytes a pixel make 800 bytes a picture; the small budgets below are multiples of this.
constexpr std::size_t kPictureBytes = 20 * 10 * 4;

} // namespace

TEST(PictureHistory, UndoAndRedoWalkTheStepsBothWays)
{
    const auto a = Picture(20, 10, 0x0A), b = Picture(20, 10, 0x0B), c = Picture(20, 10, 0x0C);
    PictureHistory history;
    // Record takes the pictures as they were before the named step: a before the opening, b before
    // the render. The state after the last step is not recorded.
    history.Record("Open b.png", Snapshot(a, a));
    history.Record("Kaleidoscope", Snapshot(b, b));
    EXPECT_EQ(history.UndoName(), "Kaleidoscope");
    EXPECT_FALSE(history.CanRedo());

    // Undo is handed what is shown now, (b, c), keeps it for Redo and returns what stood before
    // the step. Without this argument c could never come back, as no Record call held it.
    PictureSnapshot shown = history.Undo(Snapshot(b, c));
    EXPECT_EQ(Mark(shown.kaleidoscope), Colour(0x0B));
    EXPECT_EQ(history.UndoName(), "Open b.png");
    EXPECT_EQ(history.RedoName(), "Kaleidoscope");
    shown = history.Undo(std::move(shown));
    EXPECT_EQ(Mark(shown.source), Colour(0x0A));
    EXPECT_FALSE(history.CanUndo());

    shown = history.Redo(std::move(shown));
    EXPECT_EQ(Mark(shown.source), Colour(0x0B));
    EXPECT_EQ(Mark(shown.kaleidoscope), Colour(0x0B));
    shown = history.Redo(std::move(shown));
    EXPECT_EQ(Mark(shown.kaleidoscope), Colour(0x0C));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.UndoName(), "Kaleidoscope");
}

TEST(PictureHistory, ANewStepDropsWhatWasUndone)
{
    const auto a = Picture(20, 10, 0x0A), b = Picture(20, 10, 0x0B);
    PictureHistory history;
    history.Record("Kaleidoscope", Snapshot(a, a));
    history.Undo(Snapshot(a, b));
    ASSERT_TRUE(history.CanRedo());

    history.Record("Xfer2Source", Snapshot(a, a));

    EXPECT_FALSE(history.CanRedo());
    // Steps counts undone steps too, so 1 means that the new step replaced the undone one.
    EXPECT_EQ(history.Steps(), 1u);
}

TEST(PictureHistory, StaysWithinItsBudgetDroppingTheOldestStepsFirst)
{
    // There is room for three pictures, 2400 bytes. Five steps of one picture each are recorded,
    // so steps 0 and 1 go and 2, 3 and 4 stay.
    PictureHistory history(3 * kPictureBytes);
    for (int step = 0; step < 5; ++step)
        history.Record("step " + std::to_string(step),
            Snapshot(nullptr, Picture(20, 10, Colour(0x100 + step))));

    EXPECT_EQ(history.Steps(), 3u);
    EXPECT_EQ(history.BytesHeld(), 3 * kPictureBytes);
    EXPECT_EQ(history.UndoName(), "step 4");
    PictureSnapshot shown = Snapshot(nullptr, Picture(20, 10, 0x999));
    // Each turn hands in the picture shown and takes the older one. Afterwards step 4 holds 0x999
    // for Redo, step 3 holds 0x104 and step 2 holds 0x103, so the smaller budget below drops step
    // 4.
    for (const Colour expected : { 0x104, 0x103, 0x102 })
        EXPECT_EQ(Mark((shown = history.Undo(std::move(shown))).kaleidoscope), expected);
    EXPECT_FALSE(history.CanUndo());

    // A smaller budget drops the redo steps farthest away.
    history.SetBudget(2 * kPictureBytes);
    EXPECT_EQ(history.RedoName(), "step 2");
    EXPECT_EQ(history.Steps(), 2u);
}

TEST(PictureHistory, APictureSharedByStepsCountsOnce)
{
    const auto source = Picture(20, 10, 0x0A);
    PictureHistory history(3 * kPictureBytes);
    for (int step = 0; step < 2; ++step)
        history.Record("Kaleidoscope", Snapshot(source, Picture(20, 10, Colour(step))));
    // One source and two kaleidoscopes are 2400 bytes, exactly the budget. Counting the source
    // once per step would give 3200 and cost a step.
    EXPECT_EQ(history.BytesHeld(), 3 * kPictureBytes);
    EXPECT_EQ(history.Steps(), 2u);
}

TEST(PictureHistory, AStepLargerThanTheBudgetIsNotKept)
{
    PictureHistory history(kPictureBytes);
    // Two different pictures need 1600 bytes against a budget of 800, so even the newest step
    // goes.
    history.Record("Kaleidoscope", Snapshot(Picture(20, 10, 1), Picture(20, 10, 2)));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.BytesHeld(), 0u);
}

TEST(PictureHistory, SamePictureFindsEqualPixelsInTheNewestStepsOnly)
{
    const auto old = Picture(20, 10, 0x01), newest = Picture(20, 10, 0x02);
    PictureHistory history;
    history.Record("Open", Snapshot(old, old));
    history.Record("Kaleidoscope", Snapshot(old, newest));

    Image equal(20, 10);
    equal.canvas.SetPixel(0, 0, 0x02);
    // This compares pointers: the history must return the very picture it holds, not just an equal
    // one.
    EXPECT_EQ(history.SamePicture(equal), newest);
    // A difference in the last pixel alone is enough to rule out a match.
    equal.canvas.SetPixel(19, 9, 0x02);
    EXPECT_EQ(history.SamePicture(equal), nullptr);
    EXPECT_EQ(history.SamePicture(Image(10, 20)), nullptr);
}

// Ten renders of a 4000 x 3000 photo, the source shared by all: within the
// default budget, every one can be taken back.
TEST(PictureHistory, TenRendersOfALargePhotoFitTheDefaultBudget)
{
    // At four bytes a pixel each picture takes 48,000,000 bytes. The photo and ten renders come to
    // 528,000,000, whereas counting the photo for every step would give 960,000,000.
    const auto photo = Picture(4000, 3000, 0x01);
    PictureHistory history;
    for (int render = 0; render < 10; ++render)
        history.Record("Kaleidoscope", Snapshot(photo, Picture(4000, 3000, Colour(render))));
    EXPECT_EQ(history.Steps(), 10u);
    EXPECT_LE(history.BytesHeld(), PictureHistory::kDefaultBudget);
}
