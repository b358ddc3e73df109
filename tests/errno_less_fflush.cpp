// A C library whose flush of standard output fails without a cause, as C
// allows (a failed write need not set errno): errno stays as the program
// left it. Loaded first (LD_PRELOAD), its fflush stands in for the real one.
#include <cerrno>
#include <cstdio>

#include <dlfcn.h>

extern "C" int fflush(std::FILE *stream)
{
    if (stream == stdout)
        return EOF;
    using flush = int (*)(std::FILE *);
    static auto const real = reinterpret_cast<flush>(dlsym(RTLD_NEXT, "fflush"));
    return real(stream);
}
