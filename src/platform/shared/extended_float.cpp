// The product of the seed in the hardware's extended format (x87).
#include "platform/shared/extended_float.h"

namespace platform {

double extended_product_hardware(float a, float b, float c) {
    long double product = static_cast<long double>(a) * static_cast<long double>(b);
    product = product * static_cast<long double>(c);
    return static_cast<double>(product);
}

}  // namespace platform
