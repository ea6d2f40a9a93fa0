// The seed's product with a 64-bit significand, the precision of the old
// numeric coprocessor, worked out with integers alone: the same result on
// every machine, with or without such a coprocessor.
#pragma once

namespace runtime {

// (a × b) × c, each product rounded to a 64-bit significand (to nearest,
// ties to even), the result then rounded to double. a × b of two floats is
// always exact at that precision. Arguments must be finite.
double software_extended_product(float a, float b, float c);

}  // namespace runtime
