// Arithmetic with a 64-bit significand, the precision of the old numeric
// coprocessor. The hardware form uses the host's extended format where it has
// one; the software form gives the same results from integers everywhere.
#pragma once

#include <limits>

namespace platform {

inline constexpr bool HARDWARE_EXTENDED_FLOAT = std::numeric_limits<long double>::digits == 64;

// (a × b) × c, each product rounded to a 64-bit significand (to nearest,
// ties to even), the result then rounded to double. a × b of two floats is
// always exact at that precision. Arguments must be finite.
double extended_product_hardware(float a, float b, float c);
double extended_product_software(float a, float b, float c);

}  // namespace platform
