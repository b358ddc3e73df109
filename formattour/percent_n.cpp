#include "formattour/percent_n.h"

// glibc, musl and msvcrt take "%n" as the C standard has it.
void allow_percent_n() {}
