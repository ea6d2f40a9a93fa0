// The console-control events and the x87 probe.
#include "platform/windows/windows_process.h"

#include <windows.h>

namespace platform::windows {

namespace {

// Set when the console window is closed or the session ends.
volatile LONG stop_request = 0;

// Ctrl-C and Ctrl-Break do nothing. Closing the window or ending the session
// asks the program to stop: the system ends the process once this returns,
// so the handler waits for the run to reach a whole day line and end the
// process itself.
BOOL WINAPI control_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    InterlockedExchange(&stop_request, 1);
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void take_control_events() { SetConsoleCtrlHandler(control_event, TRUE); }

// After a request to stop the handler is left in place: it waits in the
// system's list of handlers, whose lock Wine holds while a handler runs, so
// taking it out would wait for ever, and the process ends right after.
void give_back_control_events() {
    if (stop_request == 0) SetConsoleCtrlHandler(control_event, FALSE);
}

bool stop_requested() { return stop_request != 0; }

// The C run time of MinGW-w64 sets 64 bits at start-up; a system that left
// the unit at 53 bits gets the software product instead.
bool x87_rounds_to_64_bits() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned short control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    return (control & 0x0300u) == 0x0300u;
#else
    return false;
#endif
}

}  // namespace platform::windows
