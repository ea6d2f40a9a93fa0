// A clock reading's nanoseconds counted into hundredths of a second, as the
// POSIX and Windows backends count them. (What each errno becomes is met through the
// built program: process/syscall_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/shared/clock.h"

namespace {

TEST(ClockReading, HundredthsOfTheNanoseconds) {
    const std::pair<std::uint32_t, int> cases[] = {{0, 0},
                                                   {9'999'999, 1},  // within a microsecond below .01
                                                   {9'998'999, 0},
                                                   {10'000'000, 1},
                                                   {169'999'999, 17},  // faketime's .17
                                                   {169'990'000, 16},
                                                   {780'000'000, 78},
                                                   {989'999'000, 99},
                                                   {999'999'999, 99},
                                                   {999'000'000, 99}};
    for (const auto& [nanoseconds, hundredths] : cases) {
        EXPECT_EQ(platform::hundredths_of_second(nanoseconds), hundredths) << nanoseconds;
    }
}

}  // namespace
