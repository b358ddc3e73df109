// Prints the C library that the programs built beside it run on, and its
// release, as "NAME RELEASE": glibc's as the library that it loads says, on
// the machine or under emulation; musl's, whose programs carry it in them,
// as the build found it (MUSL_RELEASE); on Windows the runtime that mingw-w64
// linked, msvcrt or ucrt, and the mingw-w64 release whose scanf and printf
// the programs carry in them.

#include <cstdio>

#if defined(__MINGW64_VERSION_MAJOR)
int main()
{
#if defined(_UCRT)
    char const *const runtime = "ucrt";
#else
    char const *const runtime = "msvcrt";
#endif
    return std::printf("%s %d\n", runtime, __MINGW64_VERSION_MAJOR) < 0;
}
#elif defined(MUSL_RELEASE)
int main() { return std::printf("musl %s\n", MUSL_RELEASE) < 0; }
#else
#include <gnu/libc-version.h>
int main() { return std::printf("glibc %s\n", gnu_get_libc_version()) < 0; }
#endif
