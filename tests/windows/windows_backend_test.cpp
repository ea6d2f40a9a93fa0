// The Windows backend under Wine: the reports that Win32 errors give, names
// between UTF-8 and UTF-16, and the output file opened where the process is.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <utility>

#include "platform/windows/windows_backend.h"
#include "platform/windows/windows_errors.h"
#include "platform/windows/windows_paths.h"
#include "runtime/error_maps.h"
#include "runtime/run_time_errors.h"

namespace {

using namespace platform;

// A folder of the test's own under the system's temporary folder.
std::string temporary_folder(const wchar_t* name, std::wstring& wide) {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    wide = std::wstring(base, length) + name;
    CreateDirectoryW(wide.c_str(), nullptr);
    char bytes[1024];
    windows_paths::to_utf8(wide.c_str(), wide.size(), bytes, sizeof bytes);
    return bytes;
}

// The process in a folder of the test's own while it lasts, with the
// backend installed.
struct InFolder {
    explicit InFolder(const wchar_t* name) {
        temporary_folder(name, folder);
        GetCurrentDirectoryW(MAX_PATH + 1, saved);
        SetCurrentDirectoryW(folder.c_str());
        install_backend(windows_backend());
    }
    ~InFolder() {
        SetCurrentDirectoryW(saved);
        DeleteFileW((folder + L"\\DAILY.DAT").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    std::wstring folder;
    wchar_t saved[MAX_PATH + 1] = {};
};

std::string message_of(runtime::RunTimeError number) {
    const Text text = runtime::message_text(number);
    return std::string(text.data, text.size);
}

// The disk and device failures that Windows reports as errors 19 to 31
// (DOS's critical-error codes plus 19) and a reader gone away, met by a
// write to a disk file: the report a user reads, by the table of critical
// errors worked out by hand.
TEST(Win32Errors, DiskAndDeviceFailuresGiveTheReportOfTheirCriticalError) {
    install_backend(windows_backend());
    const std::pair<DWORD, const char*> cases[] = {
        {ERROR_WRITE_PROTECT, "Permission denied"}, {ERROR_BAD_UNIT, "Device unavailable"},
        {ERROR_NOT_READY, "Disk not ready"},        {ERROR_CRC, "Device I/O error"},
        {ERROR_NOT_DOS_DISK, "Disk-media error"},   {ERROR_OUT_OF_PAPER, "Out of paper"},
        {ERROR_WRITE_FAULT, "Device fault"},        {ERROR_GEN_FAILURE, "Device I/O error"},
        {ERROR_BROKEN_PIPE, "Device fault"},        {ERROR_NO_DATA, "Device fault"},
        {ERROR_PIPE_NOT_CONNECTED, "Device fault"},
    };
    for (const auto& [error, message] : cases) {
        const DosResult result = failure_result(map_win32_error(error), true);
        ASSERT_TRUE(result.critical.raised) << error;
        EXPECT_EQ(message_of(runtime::output_error(result)), message) << error;
    }
}

// Failures that Wine makes for real, each met by the open of the output
// file where the process is, as the run opens it: the report a user reads.
TEST(Win32Errors, RealFailuresOfTheOpenGiveTheirReports) {
    const InFolder here(L"gridgen-reports");
    const std::wstring& folder = here.folder;
    CreateDirectoryW((folder + L"\\DAILY.DAT").c_str(), nullptr);  // a folder where the file should be
    CreateDirectoryW((folder + L"\\read-only").c_str(), nullptr);
    const std::wstring read_only = folder + L"\\read-only\\DAILY.DAT";
    CloseHandle(
        CreateFileW(read_only.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr));
    const std::pair<std::string, const char*> cases[] = {
        {"no-such-folder\\DAILY.DAT", "Path not found"},
        {std::string(300, 'x') + "\\DAILY.DAT", "Path not found"},  // a name too long
        {"DAILY.DAT", "Path/File access error"},
        {"read-only\\DAILY.DAT", "Path/File access error"},
        {"no<such>", "Path not found"},  // a name Windows does not take
    };
    for (const auto& [name, message] : cases) {
        FileHandle handle = -1;
        const OutputFileResult result = windows_backend().open_output_file(Text(name.c_str()), handle);
        ASSERT_FALSE(result.result.ok()) << name;
        EXPECT_EQ(message_of(runtime::output_file_error(result)), message) << name;
    }
    SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(read_only.c_str());
    RemoveDirectoryW((folder + L"\\read-only").c_str());
    RemoveDirectoryW((folder + L"\\DAILY.DAT").c_str());
}

std::wstring long_form(const char* path) {
    wchar_t out[600];
    if (!windows_paths::to_long_form(path, out, 600)) return L"(refused)";
    return out;
}

TEST(WindowsPaths, LongFormOfFullPaths) {
    EXPECT_EQ(long_form("C:\\Users\\DAILY.DAT"), L"\\\\?\\C:\\Users\\DAILY.DAT");
    EXPECT_EQ(long_form("\\\\server\\share\\DAILY.DAT"), L"\\\\?\\UNC\\server\\share\\DAILY.DAT");
    EXPECT_EQ(long_form("\\\\?\\D:\\x\\DAILY.DAT"), L"\\\\?\\D:\\x\\DAILY.DAT");
    EXPECT_EQ(long_form("C:/a/b"), L"\\\\?\\C:\\a\\b");
    // Two, three and four bytes: Ō, 日, and a character beyond 16 bits.
    EXPECT_EQ(long_form("C:\\\xC5\x8C\\\xE6\x97\xA5\\\xF0\x9F\x98\x80"), L"\\\\?\\C:\\\x014C\\\x65E5\\\xD83D\xDE00");
    // No UTF-8: a lone continuation byte, a cut sequence, an overlong form,
    // a character past U+10FFFF.
    EXPECT_EQ(long_form("C:\\\x80"), L"(refused)");
    EXPECT_EQ(long_form("C:\\\xE6\x97"), L"(refused)");
    EXPECT_EQ(long_form("C:\\\xC0\xAF"), L"(refused)");
    EXPECT_EQ(long_form("C:\\\xF4\x90\x80\x80"), L"(refused)");
    wchar_t small[10];
    EXPECT_FALSE(windows_paths::to_long_form("C:\\folder\\DAILY.DAT", small, 10));
}

TEST(WindowsPaths, EveryNameComesBackUnchanged) {
    // A lone surrogate too, which Windows names may hold, and the first and
    // last characters beyond 16 bits, U+10000 and U+10FFFF.
    const wchar_t names[][8] = {L"C:\\a",      L"C:\\\x014C",       L"C:\\\xD83D\xDE00", L"C:\\\xD800x",
                                L"C:\\\xDC00", L"C:\\\xD800\xDC00", L"C:\\\xDBFF\xDFFF"};
    for (const auto& name : names) {
        char bytes[64];
        const size_t length = std::wcslen(name);
        const size_t size = windows_paths::to_utf8(name, length, bytes, sizeof bytes);
        ASSERT_LT(size, sizeof bytes);
        EXPECT_EQ(std::strlen(bytes), size);
        EXPECT_EQ(long_form(bytes), std::wstring(L"\\\\?\\") + name);
    }
    // A pair of surrogates is one character of four bytes: U+1F600.
    char emoji[8];
    ASSERT_EQ(windows_paths::to_utf8(L"\xD83D\xDE00", 2, emoji, sizeof emoji), 4u);
    EXPECT_EQ(std::string(emoji), "\xF0\x9F\x98\x80");
    char small[4];
    EXPECT_EQ(windows_paths::to_utf8(L"C:\\\x65E5", 4, small, sizeof small), sizeof small);
}

// A closed handle is free again, as under DOS: the output file opened and
// closed over and over, more times than there are handles, gets the first
// file handle each time, and the closed one takes no write.
TEST(WindowsFiles, AClosedHandleIsFreeAgain) {
    const InFolder here(L"gridgen-handles");
    for (int round = 0; round < 25; ++round) {
        FileHandle handle = -1;
        ASSERT_TRUE(windows_backend().open_output_file("DAILY.DAT", handle).result.ok()) << round;
        EXPECT_EQ(handle, 5) << round;
        ASSERT_TRUE(windows_backend().close_file(handle).ok()) << round;
    }
    size_t written = 0;
    EXPECT_FALSE(windows_backend().write_file(5, "x", 1, written).ok());
}

// A file that appears between the open, which finds none, and the create,
// held by another program with no sharing: the create is refused as DOS
// refuses a file in use, "Permission denied" with the sharing violation as
// the extended error. Another thread makes and drops the file over and over
// until an open meets it at the create.
struct Holder {
    std::wstring file;
    volatile LONG stop = 0;
};

DWORD WINAPI hold_now_and_then(void* argument) {
    auto& holder = *static_cast<Holder*>(argument);
    while (holder.stop == 0) {
        const HANDLE held =
            CreateFileW(holder.file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
    return 0;
}

TEST(WindowsFiles, AFileThatAppearsBeforeTheCreateIsInUse) {
    const InFolder here(L"gridgen-appears");
    Holder holder{here.folder + L"\\DAILY.DAT"};
    const HANDLE thread = CreateThread(nullptr, 0, hold_now_and_then, &holder, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    bool met = false;
    for (int attempt = 0; attempt < 200000 && !met; ++attempt) {
        FileHandle handle = -1;
        const OutputFileResult result = windows_backend().open_output_file("DAILY.DAT", handle);
        if (result.result.ok()) {
            windows_backend().close_file(handle);
            DeleteFileW(holder.file.c_str());
        } else if (result.step == OutputFileStep::create) {
            met = true;
            EXPECT_EQ(windows_backend().extended_error(), EXT_SHARING_VIOLATION);
            EXPECT_EQ(runtime::output_file_error(result), runtime::ERR_PERMISSION_DENIED);
        }
    }
    InterlockedExchange(&holder.stop, 1);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_TRUE(met) << "no open met the file at the create";
}

TEST(WindowsFiles, OpenOfAFileInUseIsPermissionDenied) {
    const InFolder here(L"gridgen-\x65E5\x672C");
    const std::wstring file = here.folder + L"\\DAILY.DAT";
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FileHandle handle = -1;
    const OutputFileResult refused = windows_backend().open_output_file("DAILY.DAT", handle);
    EXPECT_FALSE(refused.result.ok());
    EXPECT_EQ(windows_backend().extended_error(), EXT_SHARING_VIOLATION);
    EXPECT_EQ(runtime::output_file_error(refused), runtime::ERR_PERMISSION_DENIED);
    CloseHandle(held);
    // Free again, the file in a folder of a name beyond ASCII opens.
    const OutputFileResult opened = windows_backend().open_output_file("DAILY.DAT", handle);
    ASSERT_TRUE(opened.result.ok());
    EXPECT_TRUE(windows_backend().close_file(handle).ok());
}

}  // namespace
