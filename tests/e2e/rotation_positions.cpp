// Prints the wedge's rotation after k ticks with the right button held, for
// k = 0 to 99, one "k rotation" line each: the values the end-to-end test
// tries when it recovers how far the wedge turned. Each tick adds the
// rotation step in extended precision and stores the sum as a float, and a
// rotation past the wrap limit becomes 0, as the wedge selector does.

#include <cstdio>

int main()
{
    constexpr double kRotationStep = 0.06283184;
    constexpr double kWrapLimit = 6.2828;
    float rotation = 0;
    for (int ticks = 0; ticks < 100; ++ticks) {
        // %.9g gives back the very same float when read again.
        std::printf("%d %.9g\n", ticks, static_cast<double>(rotation));
        rotation = static_cast<float>(
            static_cast<long double>(rotation) + static_cast<long double>(kRotationStep));
        if (static_cast<long double>(rotation) > static_cast<long double>(kWrapLimit))
            rotation = 0;
    }
    return 0;
}
