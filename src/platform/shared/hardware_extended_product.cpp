// The product of the seed in the hardware's extended format (x87).
#include "platform/shared/hardware_extended_product.h"

namespace platform {

double hardware_extended_product(float a, float b, float c) {
    long double product = static_cast<long double>(a) * static_cast<long double>(b);
    product = product * static_cast<long double>(c);
    return static_cast<double>(product);
}

}  // namespace platform
