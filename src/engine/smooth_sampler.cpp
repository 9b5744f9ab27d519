/*
 * Builds the tables that turn sRGB codes into linear light and back, so that painting a pixel
 * needs no std::pow.
 */
#include "smooth_sampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentriscal {

namespace {

// The sRGB curve, code value (0 to 1) to linear light and back.
double SrgbToLinear(double code)
{
    return code <= 0.04045 ? code / 12.92 : std::pow((code + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double linear)
{
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

} // namespace

LinearLight::LinearLight()
{
    for (int code = 0; code < 256; ++code)
        decode_[code] = static_cast<float>(SrgbToLinear(code / 255.0));
    for (int bin = 0; bin < kBins; ++bin) {
        // Bin 1 starts at code 0.80, so it takes code 1, and code 2 from linear 0.000455 on,
        // before bin 2 starts at 0.000488.
        const double start = LinearToSrgb(double(bin) / kBins) * 255;
        const int code = static_cast<int>(std::clamp(std::lround(start), 0L, 255L));
        first_[bin] = static_cast<std::uint8_t>(code);
        // Halfway, as codes, to the next code.
        next_[bin] = code < 255 ? static_cast<float>(SrgbToLinear((code + 0.5) / 255.0))
                                : std::numeric_limits<float>::infinity();
    }
}

const LinearLight& LinearLight::Tables()
{
    // Built on the first call; threads arriving meanwhile wait, and afterwards the tables are only
    // read.
    static const LinearLight tables;
    return tables;
}

} // namespace zentriscal
