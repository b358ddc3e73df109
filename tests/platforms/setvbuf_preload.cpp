// Preloaded into a program under test (LD_PRELOAD), sets the buffering of its
// standard output from _STDBUF_O as stdbuf's own library does: L for lines,
// 0 for none. Built for a target whose programs run under emulation, which
// the host's stdbuf cannot reach.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void set_output_buffering()
{
    char const *mode = std::getenv("_STDBUF_O");
    if (mode == nullptr)
        return;
    if (mode[0] == 'L')
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    else if (mode[0] == '0')
        std::setvbuf(stdout, nullptr, _IONBF, 0);
}
