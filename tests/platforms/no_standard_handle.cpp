// Runs a command line with one of its standard handles none at all, as a
// Windows program runs whose parent gives it none (which a Linux process
// under Wine cannot do: a closed descriptor still comes as a handle).
//
//   no_standard_handle 0|1|2 COMMAND_LINE
//
// Its status is the command's, or 2 where the command does not start.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || std::strlen(argv[1]) != 1 || argv[1][0] < '0' || argv[1][0] > '2') {
        std::fputs("usage: no_standard_handle 0|1|2 COMMAND_LINE\n", stderr);
        return 2;
    }
    int const none = argv[1][0] - '0';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = none == 0 ? nullptr : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = none == 1 ? nullptr : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = none == 2 ? nullptr : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, argv[2], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "no_standard_handle: cannot start %s: error %lu\n", argv[2], GetLastError());
        return 2;
    }
    DWORD status = 2;
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &status))
        status = 2;
    return static_cast<int>(status);
}
