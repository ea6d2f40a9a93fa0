// The random source, the clock reading and the seed.
#include "runtime/random_source.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/shared/hardware_extended_product.h"
#include "run_program.h"
#include "runtime/extended_product.h"
#include "sha256.h"
#include "test_support.h"

namespace {

using runtime::next_random;
using runtime::RandomSource;
using runtime::reseed_random;

TEST(NextRandom, FollowsTheRecurrenceFromTheInitialState) {
    struct Step {
        std::uint32_t state;
        float value;
    };
    const Step steps[] = {
        {0x179EC3, 0.09226626f}, {0x548E7A, 0.3302990f}, {0x6F5B55, 0.4349874f}, {0x1A20C4, 0.1020625f}};
    RandomSource source;
    for (const Step& step : steps) {
        const float value = next_random(source);
        EXPECT_EQ(source.state, step.state);
        EXPECT_EQ(value, std::ldexp(static_cast<float>(step.state), -24));
        EXPECT_NEAR(value, step.value, 1e-7);  // the table gives seven digits
    }
}

TEST(NextRandom, ReachesBothEndsOfItsRange) {
    RandomSource source{0x70F641};
    EXPECT_EQ(next_random(source), 0.0f);
    EXPECT_EQ(source.state, 0u);
    EXPECT_NEAR(next_random(source), 0.1508600f, 1e-7);
    EXPECT_EQ(source.state, runtime::RANDOM_INCREMENT);

    source.state = 0xBDC4EC;
    EXPECT_EQ(next_random(source), 1.0f - 0x1p-24f);
    EXPECT_EQ(source.state, 0xFFFFFFu);
}

TEST(NextRandom, HasFullPeriod) {
    RandomSource source;
    std::uint32_t steps = 0;
    do {
        next_random(source);
        ++steps;
    } while (source.state != runtime::RANDOM_INITIAL_STATE && steps <= runtime::RANDOM_MODULUS);
    EXPECT_EQ(steps, runtime::RANDOM_MODULUS);
}

TEST(ReseedRandom, ReplacesBitsEightToTwentyThree) {
    RandomSource source;
    next_random(source);
    next_random(source);
    reseed_random(source, 0.0);
    EXPECT_EQ(source.state, 0x00007Au);
    EXPECT_NEAR(next_random(source), 0.7071126f, 1e-7);
    EXPECT_EQ(source.state, 0xB50555u);

    source.state = 0xABCDEF;
    reseed_random(source, 1.0);
    EXPECT_EQ(source.state, 0x3FF0EFu);
    reseed_random(source, -1.0);
    EXPECT_EQ(source.state, 0xBFF0EFu);
}

// The seed reaches the state only through its bit pattern, so a fault there
// shows in the month: every reading of the reference table, midnight's zero
// seed among them, must give the month that tools/reference_month.py worked
// out for it.
TEST(ReseedRandom, EveryReadingOfTheReferenceTableGivesItsMonth) {
    std::ifstream table(REFERENCE_DIR "/months.tsv");
    std::string line;
    int readings = 0;
    while (std::getline(table, line)) {
        const std::string reading = line.substr(0, line.find('\t'));
        platform::TestBackend backend;
        const auto field = [&](std::size_t at) { return static_cast<std::uint8_t>(std::stoi(reading.substr(at, 2))); };
        backend.clock = {field(0), field(3), field(6), field(9)};
        ASSERT_EQ(testing_support::run_program(backend), 0) << reading;
        EXPECT_EQ(testing_support::sha256(backend.files.at("/work/DAILY.DAT").bytes), line.substr(reading.size() + 1))
            << reading;
        ++readings;
    }
    ASSERT_GT(readings, 0) << "the reference table was not read";
}

TEST(SecondsSinceMidnight, ReadsTheHostClock) {
    struct Reading {
        platform::TimeOfDay clock;
        float seconds;
    };
    const Reading readings[] = {{{0, 0, 0, 0}, 0.0f},
                                {{0, 0, 0, 1}, 0.0099999998f},
                                {{12, 34, 56, 78}, 45296.78125f},
                                {{23, 59, 59, 99}, 86399.9921875f}};
    platform::TestBackend backend;
    platform::install_backend(backend);
    for (const Reading& reading : readings) {
        // cppcheck-suppress unreadVariable ; the installed backend reads it
        backend.clock = reading.clock;
        EXPECT_EQ(runtime::seconds_since_midnight(), reading.seconds);
    }
}

TEST(Seed, WorkedExampleAtTwelveThirtyFour) {
    // The product may be asked of the coprocessor: a backend must be there,
    // not one that an earlier test left behind.
    platform::TestBackend backend;
    platform::install_backend(backend);
    const float t = runtime::seconds_of_day(4'529'678);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t), 0x4730F0C8u);
    RandomSource source;
    const float r1 = next_random(source);
    const float r2 = next_random(source);
    const double expected_seed = std::bit_cast<double>(std::uint64_t{0x409591C29D4778B0});
    EXPECT_EQ(runtime::software_extended_product(t, r1, r2), expected_seed);
    if (platform::HARDWARE_EXTENDED_PRODUCT) {
        EXPECT_EQ(platform::hardware_extended_product(t, r1, r2), expected_seed);
    }
    reseed_random(source, runtime::seed_product(t, r1, r2));
    EXPECT_EQ(source.state, 0xD1577Au);
    const std::uint32_t next_states[] = {0x5D0055, 0x2531C4, 0x3B1977};
    for (const std::uint32_t state : next_states) {
        next_random(source);
        EXPECT_EQ(source.state, state);
    }
}

// Every clock reading of a day: the time is the correctly rounded quotient,
// and both forms of the seed product agree.
TEST(Seed, BothFormsAgreeOnEveryClockReading) {
    RandomSource source;
    const float r1 = next_random(source);
    const float r2 = next_random(source);
    std::uint32_t wrong_time = 0;
    std::uint32_t disagreements = 0;
    for (std::uint32_t n = 0; n < 8'640'000; ++n) {
        const float t = runtime::seconds_of_day(n);
        // t × 100 is exact in double; no neighbour of t may lie nearer n / 100.
        const double error = std::fabs(static_cast<double>(t) * 100.0 - n);
        const double below = std::fabs(static_cast<double>(std::nextafter(t, 0.0f)) * 100.0 - n);
        const double above = std::fabs(static_cast<double>(std::nextafter(t, 1e6f)) * 100.0 - n);
        if (error > below || error > above) ++wrong_time;
        if (platform::HARDWARE_EXTENDED_PRODUCT &&
            runtime::software_extended_product(t, r1, r2) != platform::hardware_extended_product(t, r1, r2)) {
            ++disagreements;
        }
    }
    EXPECT_EQ(wrong_time, 0u);
    EXPECT_EQ(disagreements, 0u);
    if (!platform::HARDWARE_EXTENDED_PRODUCT) GTEST_SKIP() << "no hardware extended format to compare with";
}

}  // namespace
