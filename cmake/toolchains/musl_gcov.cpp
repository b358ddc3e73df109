// Linked into the musl build with coverage: gcc's coverage runtime
// (libgcov), built against glibc 2.38 or later, reads numbers with glibc's
// C23 strtol, which musl names strtol.
#include <cstdlib>

extern "C" long __isoc23_strtol(char const *text, char **end, int base) { return std::strtol(text, end, base); }
