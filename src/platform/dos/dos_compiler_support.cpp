// The few routines the compiler calls on its own, for a program that links
// no library: block copies and fills, 64-bit division, and the pure-virtual
// trap. The build machine's 32-bit libgcc cannot serve: it is protected-mode code.
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/dos_services.h"

namespace {

// Unsigned 64-bit division by shifting and subtracting.
uint64_t divide(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    if (divisor == 0) {
        // As the processor would: the divide-error trap.
        asm volatile("int $0x00");
    }
    uint64_t quotient = 0;
    uint64_t rest = 0;
    if ((divisor >> 32) == 0 && (dividend >> 32) == 0) {
        const auto d = static_cast<uint32_t>(divisor);
        quotient = static_cast<uint32_t>(dividend) / d;
        rest = static_cast<uint32_t>(dividend) % d;
    } else {
        for (int bit = 63; bit >= 0; --bit) {
            rest = rest << 1 | (dividend >> bit & 1u);
            if (rest >= divisor) {
                rest -= divisor;
                quotient |= uint64_t{1} << bit;
            }
        }
    }
    if (remainder != nullptr) *remainder = rest;
    return quotient;
}

uint64_t magnitude(int64_t value) {
    return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

extern "C" {

// Four bytes at a time, then the rest: a 386 moves a double word in the
// time of a byte.
void* memcpy(void* destination, const void* source, size_t count) {
    void* d = destination;
    size_t words = count >> 2;
    asm volatile("rep movsl" : "+D"(d), "+S"(source), "+c"(words) : : "memory");
    size_t rest = count & 3u;
    asm volatile("rep movsb" : "+D"(d), "+S"(source), "+c"(rest) : : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    auto* d = static_cast<unsigned char*>(destination);
    const auto* s = static_cast<const unsigned char*>(source);
    if (d <= s || d >= s + count) return memcpy(destination, source, count);
    // Overlapping with the destination above: copy from the end down.
    d += count - 1;
    s += count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    void* d = destination;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

uint64_t __udivdi3(uint64_t a, uint64_t b) { return divide(a, b, nullptr); }

uint64_t __udivmoddi4(uint64_t a, uint64_t b, uint64_t* remainder) { return divide(a, b, remainder); }

uint64_t __umoddi3(uint64_t a, uint64_t b) {
    uint64_t rest = 0;
    divide(a, b, &rest);
    return rest;
}

int64_t __divdi3(int64_t a, int64_t b) {
    const uint64_t q = divide(magnitude(a), magnitude(b), nullptr);
    return (a < 0) != (b < 0) ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

int64_t __moddi3(int64_t a, int64_t b) {
    uint64_t rest = 0;
    divide(magnitude(a), magnitude(b), &rest);
    return a < 0 ? -static_cast<int64_t>(rest) : static_cast<int64_t>(rest);
}

// A call through a pure virtual function cannot happen in a correct program;
// end at once.
void __cxa_pure_virtual() { dos::terminate(255); }

}  // extern "C"
