// A C library whose flush fails without a cause, as C allows (a failed
// write need not set errno): errno stays as the program left it. The flush
// of standard output fails so, or with ERRNO_LESS_FFLUSH=files in the
// environment, that of each file that the program opened. Loaded first
// (LD_PRELOAD), its fflush stands in for the real one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

extern "C" int fflush(std::FILE *stream)
{
    static bool const files = [] {
        char const *const which = std::getenv("ERRNO_LESS_FFLUSH");
        return which != nullptr && std::strcmp(which, "files") == 0;
    }();
    bool const standard = stream == stdin || stream == stdout || stream == stderr;
    if (files ? stream != nullptr && !standard : stream == stdout)
        return EOF;
    using flush = int (*)(std::FILE *);
    static auto const real = reinterpret_cast<flush>(dlsym(RTLD_NEXT, "fflush"));
    return real(stream);
}
