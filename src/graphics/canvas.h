#pragma once

#include "colour.h"

#include <cstddef>
#include <cstdint>

namespace zentriscal {

// How a line sets the pixels it covers.
//   PenMode::Copy:   pixel := pen colour
//   PenMode::NotXor: pixel := NOT (pen XOR pixel), bit by bit on the stored colour,
//                  so a second pass over the same pixels restores them exactly.
enum class PenMode { Copy, NotXor };

struct PenStyle
{
    Colour Color = kBlack;
    PenMode Mode = PenMode::Copy;
};

struct BrushStyle
{
    Colour Color = kWhite;
};

// A rectangle of pixels: Left and Top included, Right and Bottom excluded.
struct PixelRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

inline constexpr PixelRect Rect(int left, int top, int right, int bottom)
{
    return PixelRect { left, top, right, bottom };
}

// The drawing surface of one bitmap. Origin at the top left, Y down.
//
// Pixels[x][y] reads or writes one pixel. Reading outside the picture gives
// kInvalidColour; writing outside it is ignored. Both are inline and allocate
// nothing, so a per-pixel loop costs a bounds test and a load or a store.
//
// The bitmap that owns the canvas keeps its view of the pixels current; a
// canvas never outlives its bitmap.
class Canvas
{
public:
    // Stored pixels keep the top byte set, as 32-bit RGB display buffers
    // expect; the program only ever sees the low 24 bits.
    static constexpr std::uint32_t kOpaque = 0xFF000000u;

    class PixelRef
    {
    public:
        PixelRef(Canvas& canvas, int x, int y)
            : canvas_(canvas)
            , x_(x)
            , y_(y)
        { }
        operator Colour() const { return canvas_.GetPixel(x_, y_); }
        PixelRef& operator=(Colour colour)
        {
            canvas_.SetPixel(x_, y_, colour);
            return *this;
        }

    private:
        Canvas& canvas_;
        int x_;
        int y_;
    };

    class PixelColumn
    {
    public:
        PixelColumn(Canvas& canvas, int x)
            : canvas_(canvas)
            , x_(x)
        { }
        PixelRef operator[](int y) const { return PixelRef(canvas_, x_, y); }

    private:
        Canvas& canvas_;
        int x_;
    };

    class PixelGrid
    {
    public:
        explicit PixelGrid(Canvas& canvas)
            : canvas_(canvas)
        { }
        PixelColumn operator[](int x) const { return PixelColumn(canvas_, x); }

    private:
        Canvas& canvas_;
    };

    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The pixels of a canvas held by value: the same reads and writes as
    // GetPixel and SetPixel, for a loop that changes nothing but pixels, so
    // that the picture's address and size stay in registers instead of being
    // fetched again after every write. Valid while the bitmap keeps its
    // storage (until it is resized or replaced).
    class PixelAccess
    {
    public:
        PixelAccess(std::uint32_t* pixels, int width, int height)
            : pixels_(pixels)
            , width_(width)
            , height_(height)
        { }

        Colour GetPixel(int x, int y) const
        {
            if (!Inside(x, y))
                return kInvalidColour;
            return pixels_[Offset(x, y)] & ~kOpaque;
        }

        void SetPixel(int x, int y, Colour colour) const
        {
            if (!Inside(x, y))
                return;
            pixels_[Offset(x, y)] = StoredColour(colour);
        }

        bool Inside(int x, int y) const
        {
            return static_cast<unsigned>(x) < static_cast<unsigned>(width_)
                && static_cast<unsigned>(y) < static_cast<unsigned>(height_);
        }
        std::uint32_t* Pixels() const { return pixels_; }
        int Width() const { return width_; }
        int Height() const { return height_; }
        // Index of pixel (x, y) in the buffer, for a position inside.
        std::size_t Offset(int x, int y) const
        {
            return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)
                + static_cast<std::size_t>(x);
        }

    private:
        std::uint32_t* pixels_;
        int width_;
        int height_;
    };

    PixelAccess Access() const { return PixelAccess(pixels_, width_, height_); }

    Colour GetPixel(int x, int y) const { return Access().GetPixel(x, y); }
    void SetPixel(int x, int y, Colour colour) { Access().SetPixel(x, y, colour); }

    // Fills the part of r inside the picture with the brush colour.
    void FillRect(const PixelRect& r);

    // Moves the pen without drawing.
    void MoveTo(int x, int y)
    {
        penX_ = x;
        penY_ = y;
    }

    // Draws from the pen position to (x, y) with the pen and leaves the pen
    // at (x, y). The segment covers its start pixel and stops one pixel short
    // of its end; a segment of no length covers nothing. Along the longer
    // axis (x when both are equally long) it covers one pixel per step, so a
    // segment of n steps covers n pixels; across it, the pixel nearest the
    // ideal line, a half rounded towards the end:
    //
    //     MoveTo(0, 0); LineTo(5, 2)       x: 0 1 2 3 4 5
    //                                   y=0   # #
    //                                   y=1       # #
    //                                   y=2           # .      # covered
    //                                                          . end, not covered
    //     MoveTo(0, 0); LineTo(1, 2)       x: 0 1
    //                                   y=0   #
    //                                   y=1     #          the half (x = 0.5) goes
    //                                   y=2     .          towards the end
    //     MoveTo(1, 2); LineTo(0, 0)       x: 0 1
    //                                   y=0   .
    //                                   y=1   #            so the reversed segment
    //                                   y=2     #          covers other pixels
    //
    // The same segment always covers the same pixels (the reversed segment
    // may cover others). Only the covered pixels inside the picture change:
    // any coordinates are allowed, the part outside is clipped, and the work
    // done is bounded by the picture's size, not by the segment's length.
    void LineTo(int x, int y);

    PenStyle Pen;
    BrushStyle Brush;
    PixelGrid Pixels { *this };

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Called by the owning bitmap whenever its storage changes.
    void Attach(std::uint32_t* pixels, int width, int height)
    {
        pixels_ = pixels;
        width_ = width;
        height_ = height;
    }

    static std::uint32_t StoredColour(Colour colour)
    {
        // A value with its top byte set is no colour of the picture: black.
        return (colour >> 24) != 0 ? kOpaque : (colour | kOpaque);
    }

private:
    std::size_t Offset(int x, int y) const { return Access().Offset(x, y); }
    void PlotWithPen(std::uint32_t& pixel) const;

    std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int penX_ = 0;
    int penY_ = 0;
};

} // namespace zentriscal
