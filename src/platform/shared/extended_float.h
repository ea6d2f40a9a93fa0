// The system's own extended format, for backends whose coprocessor is the
// x87's: a long double with a 64-bit significand.
#pragma once

namespace platform {

inline constexpr bool HARDWARE_EXTENDED_FLOAT = __LDBL_MANT_DIG__ == 64;

// (a × b) × c in long double, rounded to double. Right only where
// HARDWARE_EXTENDED_FLOAT holds.
double extended_product_hardware(float a, float b, float c);

}  // namespace platform
