// Sends a console-control event to a running program as Windows does when
// the console window is closed or the session ends: a thread started in the
// process at CtrlRoutine, with the event as its argument.
//   send_ctrl_event EVENT PROGRAM_NAME
// Exits with 0 once the thread is started in the one process of that name,
// with 120 and up when there is none or it cannot be reached.
#include <windows.h>

#include <tlhelp32.h>

#include <cwchar>
#include <cwctype>

namespace {

bool same_name(const wchar_t* a, const wchar_t* b) {
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
        if (std::towlower(*a) != std::towlower(*b)) return false;
    }
    return *a == *b;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 120;
    const auto event = static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10));
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 121;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD id = 0;
    int found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (same_name(entry.szExeFile, argv[2])) id = entry.th32ProcessID, ++found;
    }
    CloseHandle(snapshot);
    if (found != 1) return 122;
    // kernel32 is at the same address in every process.
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
    if (routine == nullptr) return 123;
    const HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
    if (process == nullptr) return 124;
    const HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine,
                                             reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
    if (thread == nullptr) return 125;
    CloseHandle(thread);
    CloseHandle(process);
    return 0;
}
