// The Windows backend under Wine: what each Win32 error becomes, names
// between UTF-8 and UTF-16, and the create of a file that another handle
// holds.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/windows/windows_paths.h"
#include "platform/windows/windows_platform.h"
#include "runtime/error_maps.h"
#include "runtime/messages.h"

namespace {

using namespace platform;

// One case of the error table: the Win32 code goes in, and all four fields of `expected` are
// compared with what comes out.
struct Row {
    DWORD error;
    // Printed when a check fails, as the loop would otherwise not tell which row it was on.
    const char* name;
    HostErrorMapping expected;
};

// The extended error is the low byte of the DOS error, so ERROR_NOT_SUPPORTED, 50, expects 50 in
// both fields. Rows whose two numbers differ, such as a sharing violation, are written out in
// braces instead.
constexpr HostErrorMapping plain(uint16_t dos_error) { return {dos_error, static_cast<uint8_t>(dos_error), false, 0}; }
// The DOS error stays DOS_OK here: the failure shows only in the critical flag and its code, so a
// caller that looks at `dos_error` alone would miss it.
constexpr HostErrorMapping critical(uint8_t extended, uint8_t code) { return {DOS_OK, extended, true, code}; }

TEST(Win32Errors, EachMappedError) {
    // Several Win32 codes may share one result: the three pipe errors all become a write fault
    // with extended error 0x1D. The last row pins saturation: 70000 must give 0xFFFF, where plain
    // truncation to 16 bits would give 4464.
    const Row rows[] = {
        // DOS's own codes pass as they are.
        {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", plain(DOS_FILE_NOT_FOUND)},
        {ERROR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_TOO_MANY_OPEN_FILES, "ERROR_TOO_MANY_OPEN_FILES", plain(DOS_NO_FREE_HANDLE)},
        {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", plain(DOS_ACCESS_DENIED)},
        {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE", plain(DOS_INVALID_HANDLE)},
        {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION", {DOS_ACCESS_DENIED, EXT_SHARING_VIOLATION, false, 0}},
        {ERROR_LOCK_VIOLATION, "ERROR_LOCK_VIOLATION", {DOS_ACCESS_DENIED, EXT_LOCK_VIOLATION, false, 0}},
        {ERROR_DISK_FULL, "ERROR_DISK_FULL", {DOS_ACCESS_DENIED, EXT_DISK_FULL, false, 0}},
        {ERROR_HANDLE_DISK_FULL, "ERROR_HANDLE_DISK_FULL", {DOS_ACCESS_DENIED, EXT_DISK_FULL, false, 0}},
        // The critical errors, 19 to 31.
        {ERROR_WRITE_PROTECT, "ERROR_WRITE_PROTECT", critical(0x13, CRIT_WRITE_PROTECTED)},
        {ERROR_BAD_UNIT, "ERROR_BAD_UNIT", critical(0x14, CRIT_UNKNOWN_UNIT)},
        {ERROR_NOT_READY, "ERROR_NOT_READY", critical(0x15, CRIT_NOT_READY)},
        {ERROR_NOT_DOS_DISK, "ERROR_NOT_DOS_DISK", critical(0x1A, CRIT_UNKNOWN_MEDIUM)},
        {ERROR_OUT_OF_PAPER, "ERROR_OUT_OF_PAPER", critical(0x1C, CRIT_OUT_OF_PAPER)},
        {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT", critical(0x1D, CRIT_WRITE_FAULT)},
        {ERROR_GEN_FAILURE, "ERROR_GEN_FAILURE", critical(0x1F, CRIT_GENERAL_FAILURE)},
        {ERROR_BROKEN_PIPE, "ERROR_BROKEN_PIPE", critical(0x1D, CRIT_WRITE_FAULT)},
        {ERROR_NO_DATA, "ERROR_NO_DATA", critical(0x1D, CRIT_WRITE_FAULT)},
        {ERROR_PIPE_NOT_CONNECTED, "ERROR_PIPE_NOT_CONNECTED", critical(0x1D, CRIT_WRITE_FAULT)},
        // Names and paths refused: path not found, or access denied.
        {ERROR_INVALID_DRIVE, "ERROR_INVALID_DRIVE", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_BAD_NETPATH, "ERROR_BAD_NETPATH", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_NETWORK_ACCESS_DENIED, "ERROR_NETWORK_ACCESS_DENIED", plain(DOS_ACCESS_DENIED)},
        {ERROR_BAD_NET_NAME, "ERROR_BAD_NET_NAME", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_BUFFER_OVERFLOW, "ERROR_BUFFER_OVERFLOW", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_INVALID_NAME, "ERROR_INVALID_NAME", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_BAD_PATHNAME, "ERROR_BAD_PATHNAME", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_DIRECTORY, "ERROR_DIRECTORY", plain(DOS_PATH_NOT_FOUND)},
        {ERROR_DELETE_PENDING, "ERROR_DELETE_PENDING", plain(DOS_ACCESS_DENIED)},
        {336, "ERROR_DIRECTORY_NOT_SUPPORTED", plain(DOS_ACCESS_DENIED)},
        {ERROR_CANT_ACCESS_FILE, "ERROR_CANT_ACCESS_FILE", plain(DOS_ACCESS_DENIED)},
        {ERROR_CANT_RESOLVE_FILENAME, "ERROR_CANT_RESOLVE_FILENAME", plain(DOS_PATH_NOT_FOUND)},
        // Anything else keeps its number, which the maps know nothing of.
        {ERROR_NOT_SUPPORTED, "ERROR_NOT_SUPPORTED", plain(ERROR_NOT_SUPPORTED)},
        {70000, "a code past 16 bits", {0xFFFF, 0xFF, false, 0}},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide those after it.
    for (const Row& row : rows) {
        const HostErrorMapping got = map_win32_error(row.error);
        EXPECT_EQ(got.dos_error, row.expected.dos_error) << row.name;
        EXPECT_EQ(got.extended_error, row.expected.extended_error) << row.name;
        EXPECT_EQ(got.critical, row.expected.critical) << row.name;
        EXPECT_EQ(got.critical_code, row.expected.critical_code) << row.name;
    }
}

// Turns a refusal into text, so that both outcomes compare with one EXPECT_EQ. The marker cannot
// be mistaken for a converted path, since those begin with \\?\.
std::wstring long_form(const char* path) {
    wchar_t out[600];
    if (!windows_paths::to_long_form(path, out, 600)) return L"(refused)";
    return out;
}

// A drive path gets the prefix, a share has its two leading backslashes replaced by \\?\UNC\, and
// a path already prefixed stays as it is. Slashes must become backslashes, because Windows does
// not translate them after \\?\.
TEST(WindowsPaths, LongFormOfFullPaths) {
    EXPECT_EQ(long_form("C:\\Users\\DAILY.DAT"), L"\\\\?\\C:\\Users\\DAILY.DAT");
    EXPECT_EQ(long_form("\\\\server\\share\\DAILY.DAT"), L"\\\\?\\UNC\\server\\share\\DAILY.DAT");
    EXPECT_EQ(long_form("\\\\?\\D:\\x\\DAILY.DAT"), L"\\\\?\\D:\\x\\DAILY.DAT");
    EXPECT_EQ(long_form("C:/a/b"), L"\\\\?\\C:\\a\\b");
    // Two, three and four bytes: Ō, 日, and a character beyond 16 bits.
    EXPECT_EQ(long_form("C:\\\xC5\x8C\\\xE6\x97\xA5\\\xF0\x9F\x98\x80"), L"\\\\?\\C:\\\x014C\\\x65E5\\\xD83D\xDE00");
    // No UTF-8: a lone continuation byte, a cut sequence, an overlong form.
    EXPECT_EQ(long_form("C:\\\x80"), L"(refused)");
    EXPECT_EQ(long_form("C:\\\xE6\x97"), L"(refused)");
    // Decoded carelessly, C0 AF gives 0x2F, a slash, and would bring in a separator that the bytes
    // do not show.
    EXPECT_EQ(long_form("C:\\\xC0\xAF"), L"(refused)");
    // The path has 19 characters before the prefix and the terminator are added, so ten cannot
    // hold it; the answer must be false, not a shortened name.
    wchar_t small[10];
    EXPECT_FALSE(windows_paths::to_long_form("C:\\folder\\DAILY.DAT", small, 10));
}

// Goes from UTF-16 to UTF-8 and back through `long_form`, so the two conversions must agree.
// Putting a replacement character in place of a lone surrogate would fail here, as the name would
// come back different.
TEST(WindowsPaths, EveryNameComesBackUnchanged) {
    // A lone surrogate too, which Windows names may hold.
    const wchar_t names[][8] = {L"C:\\a", L"C:\\\x014C", L"C:\\\xD83D\xDE00", L"C:\\\xD800x", L"C:\\\xDC00"};
    for (const auto& name : names) {
        char bytes[64];
        const size_t length = std::wcslen(name);
        const size_t size = windows_paths::to_utf8(name, length, bytes, sizeof bytes);
        // A result equal to the buffer's size means the name did not fit, so this stops the test
        // before strlen reads the bytes.
        ASSERT_LT(size, sizeof bytes);
        EXPECT_EQ(std::strlen(bytes), size);
        EXPECT_EQ(long_form(bytes), std::wstring(L"\\\\?\\") + name);
    }
    char small[4];
    // Three ASCII bytes and three for the last character make six, too many for four; the capacity
    // itself is returned as the sign of that.
    EXPECT_EQ(windows_paths::to_utf8(L"C:\\\x65E5", 4, small, sizeof small), sizeof small);
}

// A folder of the test's own under the system's temporary folder.
std::string temporary_folder(const wchar_t* name, std::wstring& wide) {
    wchar_t base[MAX_PATH + 1];
    // The length returned leaves out the terminator, and the path ends in a backslash, so the name
    // is appended directly.
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    wide = std::wstring(base, length) + name;
    // A folder left by an earlier run makes this call fail, and that does no harm: it is used
    // again.
    CreateDirectoryW(wide.c_str(), nullptr);
    char bytes[1024];
    windows_paths::to_utf8(wide.c_str(), wide.size(), bytes, sizeof bytes);
    return bytes;
}

TEST(WindowsFiles, CreateOfAFileInUseIsPermissionDenied) {
    install_backend(windows_platform());
    std::wstring folder;
    const std::string path = temporary_folder(L"gridgen-\x65E5\x672C", folder) + "\\DAILY.DAT";
    const std::wstring file = folder + L"\\DAILY.DAT";
    // Share mode 0 refuses every other open of the file until `held` is closed.
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FileHandle handle = -1;
    // A sharing violation can arise only if the UTF-8 path reaches the very file held under its
    // UTF-16 name, so this checks the conversion too.
    const DosResult created = windows_platform().create_file(path.c_str(), handle);
    // Create raises a critical error here, although the table above maps a sharing violation as
    // not critical.
    EXPECT_TRUE(created.critical.raised);
    // Read before the next file call, since `extended_error()` takes no argument to say which call
    // is meant.
    EXPECT_EQ(windows_platform().extended_error(), EXT_SHARING_VIOLATION);
    EXPECT_EQ(runtime::create_error(created), runtime::ERR_PERMISSION_DENIED);
    const DosResult opened = windows_platform().open_file(path.c_str(), handle);
    EXPECT_EQ(runtime::open_error(opened), runtime::ERR_PERMISSION_DENIED);
    CloseHandle(held);
    // Free again, the same name by its UTF-8 bytes opens.
    ASSERT_TRUE(windows_platform().create_file(path.c_str(), handle).ok());
    EXPECT_TRUE(windows_platform().close_file(handle).ok());
    // The handle must be closed by now for the delete to succeed, and the folder can be removed
    // only once it is empty.
    EXPECT_NE(DeleteFileW(file.c_str()), 0);
    RemoveDirectoryW(folder.c_str());
}

// Windows allows neither < nor > in a name. Whether the system reports ERROR_INVALID_NAME or
// ERROR_PATH_NOT_FOUND, the table gives DOS_PATH_NOT_FOUND, which `open_error` then turns into the
// runtime's own code.
TEST(WindowsFiles, AnInvalidNameIsPathNotFound) {
    install_backend(windows_platform());
    FileHandle handle = -1;
    const DosResult result = windows_platform().open_file("C:\\no<such>\\DAILY.DAT", handle);
    EXPECT_EQ(result.error, DOS_PATH_NOT_FOUND);
    EXPECT_EQ(runtime::open_error(result), runtime::ERR_PATH_NOT_FOUND);
}

}  // namespace
