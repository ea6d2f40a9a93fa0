// Starts a program in a folder, as PowerShell, Explorer or a scheduled task
// would: the folder is made the current one by any name Windows takes (a
// network folder \\server\share\..., or \\?\UNC\...), and the program
// inherits it with the standard handles.
//   start_in_folder FOLDER PROGRAM
// Exits with the program's exit code, or with 120 and up when the program
// could not be started there.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 120;
    if (SetCurrentDirectoryW(argv[1]) == 0) return 121;
    static wchar_t command[32768];
    if (std::swprintf(command, sizeof command / sizeof command[0], L"\"%ls\"", argv[2]) < 0) return 122;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(argv[2], command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process) == 0) {
        return 123;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 124;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
