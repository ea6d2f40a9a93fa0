// The hundredths of a clock reading, for the backends whose clock is finer.
#pragma once

#include <stdint.h>

namespace platform {

// The hundredth a fraction of a second (in nanoseconds) falls in. A reading
// within a microsecond below a hundredth counts as that hundredth: a clock
// set through binary floating point (libfaketime's "12:34:39.17", say)
// lands a nanosecond short of the hundredth that was meant, and a real
// clock cannot be read that finely anyway. The last microsecond of a second
// stays at 99, so the reading never carries into the next second.
inline uint8_t hundredths_of_second(uint32_t nanoseconds) {
    const uint32_t hundredths = (nanoseconds + 1000u) / 10'000'000u;
    return static_cast<uint8_t>(hundredths > 99 ? 99 : hundredths);
}

}  // namespace platform
