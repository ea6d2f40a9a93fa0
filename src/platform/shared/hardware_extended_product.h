// The system's own extended format, for backends whose coprocessor is the
// x87's: a long double with a 64-bit significand.
#pragma once

namespace platform {

inline constexpr bool HARDWARE_EXTENDED_PRODUCT = __LDBL_MANT_DIG__ == 64;

// (a × b) × c in long double, rounded to double. Right only where
// HARDWARE_EXTENDED_PRODUCT holds.
double hardware_extended_product(float a, float b, float c);

}  // namespace platform
