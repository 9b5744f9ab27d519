#pragma once

#include <cstdint>

namespace zentriscal {

// A colour as the program passes it around: 0x00RRGGBB, eight bits a channel.
// A value with any bit of the top byte set is no plain colour: the canvas
// hands out kInvalidColour for a pixel outside its picture, and a pixel write of
// such a value paints black (the platform's colour for an unknown index).
using Colour = std::uint32_t;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kInvalidColour = 0xFFFFFFFF;

inline constexpr Colour RgbColour(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (Colour(r) << 16) | (Colour(g) << 8) | Colour(b);
}
inline constexpr std::uint8_t RedOf(Colour c)
{
    return std::uint8_t(c >> 16);
}
inline constexpr std::uint8_t GreenOf(Colour c)
{
    return std::uint8_t(c >> 8);
}
inline constexpr std::uint8_t BlueOf(Colour c)
{
    return std::uint8_t(c);
}

} // namespace zentriscal
