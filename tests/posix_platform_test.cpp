// What each system error becomes in the POSIX backend, one row per errno it
// maps, checked against the DOS meaning the row stands for.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/posix/posix_platform.h"
#include "platform/posix/clock.h"

namespace {

using namespace platform;

// One errno can occur in two rows with different results, so name, not the number, tells failures
// apart. at_close picks the mapping function to call.
struct Row {
    int error_number;
    const char* name;
    bool at_close;
    ErrnoMapping expected;
};

TEST(PosixErrno, EachMappedError) {
    // The rows form two groups. Ordinary errors carry a DOS error code, with critical false and
    // critical_code 0. Critical ones carry DOS_OK in dos_error and a CRIT_ code instead; the
    // extended error is set in both. ENOSPC shows why closing has its own function: it is a full
    // directory from map_errno but a full disk from map_close_errno. EOVERFLOW stands for an errno
    // without a mapping of its own, which must become a general failure.
    const Row rows[] = {
        {ENOENT, "ENOENT", false, {DOS_FILE_NOT_FOUND, EXT_FILE_NOT_FOUND, false, 0}},
        {ENOTDIR, "ENOTDIR", false, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {ENAMETOOLONG, "ENAMETOOLONG", false, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {ELOOP, "ELOOP", false, {DOS_PATH_NOT_FOUND, EXT_PATH_NOT_FOUND, false, 0}},
        {EMFILE, "EMFILE", false, {DOS_NO_FREE_HANDLE, EXT_NO_FREE_HANDLE, false, 0}},
        {ENFILE, "ENFILE", false, {DOS_NO_FREE_HANDLE, EXT_NO_FREE_HANDLE, false, 0}},
        {EACCES, "EACCES", false, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {EPERM, "EPERM", false, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {EISDIR, "EISDIR", false, {DOS_ACCESS_DENIED, EXT_ACCESS_DENIED, false, 0}},
        {ETXTBSY, "ETXTBSY", false, {DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION, false, 0}},
        {EAGAIN, "EAGAIN", false, {DOS_ACCESS_DENIED, EXT_LOCK_VIOLATION, false, 0}},
        {ENOSPC, "ENOSPC", false, {DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL, false, 0}},
        {EDQUOT, "EDQUOT", false, {DOS_ACCESS_DENIED, EXT_DIRECTORY_FULL, false, 0}},
        {ENOSPC, "ENOSPC at close", true, {DOS_ACCESS_DENIED, EXT_DISK_FULL, false, 0}},
        {EDQUOT, "EDQUOT at close", true, {DOS_ACCESS_DENIED, EXT_DISK_FULL, false, 0}},
        {EBADF, "EBADF", false, {DOS_INVALID_HANDLE, EXT_INVALID_HANDLE, false, 0}},
        {EROFS, "EROFS", false, {DOS_OK, EXT_WRITE_PROTECTED, true, CRIT_WRITE_PROTECTED}},
        {ENODEV, "ENODEV", false, {DOS_OK, EXT_UNKNOWN_UNIT, true, CRIT_UNKNOWN_UNIT}},
        {ENXIO, "ENXIO", false, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {ENOMEDIUM, "ENOMEDIUM", false, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {ESTALE, "ESTALE", false, {DOS_OK, EXT_NOT_READY, true, CRIT_NOT_READY}},
        {EMEDIUMTYPE, "EMEDIUMTYPE", false, {DOS_OK, EXT_UNKNOWN_MEDIUM, true, CRIT_UNKNOWN_MEDIUM}},
        {EIO, "EIO", false, {DOS_OK, EXT_WRITE_FAULT, true, CRIT_WRITE_FAULT}},
        {EPIPE, "EPIPE", false, {DOS_OK, EXT_WRITE_FAULT, true, CRIT_WRITE_FAULT}},
        {EIO, "EIO at close", true, {DOS_OK, EXT_WRITE_FAULT, true, CRIT_WRITE_FAULT}},
        {EOVERFLOW, "anything else", false, {DOS_OK, EXT_GENERAL_FAILURE, true, CRIT_GENERAL_FAILURE}},
    };
    for (const Row& row : rows) {
        const ErrnoMapping got = row.at_close ? map_close_errno(row.error_number) : map_errno(row.error_number);
        // The fields are compared one by one and without stopping, so a single run shows each
        // wrong field of each row.
        EXPECT_EQ(got.dos_error, row.expected.dos_error) << row.name;
        EXPECT_EQ(got.extended_error, row.expected.extended_error) << row.name;
        EXPECT_EQ(got.critical, row.expected.critical) << row.name;
        EXPECT_EQ(got.critical_code, row.expected.critical_code) << row.name;
    }
}

}  // namespace

namespace {

TEST(ClockReading, HundredthsOfTheNanoseconds) {
    // The expected values cut down to whole hundredths, except that a reading at most 1,000 ns
    // below the next hundredth counts as that one. So 9,999,999 gives 1 while 9,998,999, which is
    // 1,001 ns short, gives 0. At the top the result stays within 99: 999,999,999 must not become
    // 100, which would be no valid hundredth.
    const std::pair<std::uint32_t, int> cases[] = {
        {0, 0},           {9'999'999, 1},    // within a microsecond below .01
        {9'998'999, 0},   {10'000'000, 1},   {169'999'999, 17},  // faketime's .17
        {169'990'000, 16}, {780'000'000, 78}, {989'999'000, 99},
        {999'999'999, 99}, {999'000'000, 99}};
    for (const auto& [nanoseconds, hundredths] : cases) {
        EXPECT_EQ(platform::hundredths_of_second(nanoseconds), hundredths) << nanoseconds;
    }
}

}  // namespace
