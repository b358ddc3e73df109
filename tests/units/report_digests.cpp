// The number report of every input that matters, summed up: for each range,
// the count of inputs and a digest of their half, square and cube, bit for
// bit. A build for another architecture must write the same lines as the
// native one, which the exhaustive check holds to MPFR. A not-a-number counts
// as one, whatever its sign and payload, which IEEE 754 leaves open.
#include "numberreport/report.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

std::uint32_t bits_of(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return std::isnan(value) ? 0x7fc00000 : bits;
}

float float_of(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct digest {
    std::uint64_t count = 0;
    std::uint64_t hash = 14695981039346656037u; // FNV-1a over 32-bit words

    void add(float base_value)
    {
        number_report const report = make_number_report(base_value);
        for (float value : {report.half, report.square, report.cube})
            hash = (hash ^ bits_of(value)) * 1099511628211u;
        ++count;
    }
};

void print(char const *range, digest const &sum)
{
    std::printf("%-44s %10llu inputs, digest %016llx\n", range, static_cast<unsigned long long>(sum.count),
                static_cast<unsigned long long>(sum.hash));
}

// Every float of one sign from 2^exponent up to twice that.
void sweep_binade(int exponent, bool negative)
{
    std::uint32_t const first = (negative ? 0x80000000u : 0u) | static_cast<std::uint32_t>(exponent + 127) << 23;
    digest sum;
    for (std::uint32_t significand = 0; significand < 1u << 23; ++significand)
        sum.add(float_of(first | significand));
    char range[64];
    std::snprintf(range, sizeof range, "%s[2^%d, 2^%d)", negative ? "-" : "", exponent, exponent + 1);
    print(range, sum);
}

} // namespace

int main()
{
    // Numbers as people type them, from 1 to 128.
    for (int exponent : {0, 3, 6})
        sweep_binade(exponent, false);
    // Every input whose cube is below the normal range: subnormal, or
    // rounded to zero from the first binade up.
    for (int exponent = -50; exponent <= -43; ++exponent)
        sweep_binade(exponent, false);
    // Where the cube (from 6981464096768 on) and the square (from 2^64 on)
    // become infinite, of both signs.
    for (bool negative : {false, true})
        sweep_binade(42, negative);
    sweep_binade(63, false);

    digest special;
    constexpr float infinity = std::numeric_limits<float>::infinity();
    for (float value : {0.0f, -0.0f, infinity, -infinity, std::numeric_limits<float>::quiet_NaN(),
                        -std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::denorm_min(), 0x1p64f, -0x1p64f})
        special.add(value);
    print("zeros, infinities, NaNs, extremes", special);
    return 0;
}
