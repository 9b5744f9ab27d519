#pragma once

#include <cstdint>

namespace zentriscal {

// A colour as the program passes it around: 0x00RRGGBB, eight bits a channel.
// A value with any bit of the top byte set is no plain colour: the canvas
// hands out clInvalid for a pixel outside its picture, and a pixel write of
// such a value paints black (the platform's colour for an unknown index).
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clInvalid = 0xFFFFFFFF;

inline constexpr TColor RgbColour(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (TColor(r) << 16) | (TColor(g) << 8) | TColor(b);
}
inline constexpr std::uint8_t RedOf(TColor c)
{
    return std::uint8_t(c >> 16);
}
inline constexpr std::uint8_t GreenOf(TColor c)
{
    return std::uint8_t(c >> 8);
}
inline constexpr std::uint8_t BlueOf(TColor c)
{
    return std::uint8_t(c);
}

} // namespace zentriscal
