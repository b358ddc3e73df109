#include "formattour/percent_n.h"

#include <cstdio>

// Windows' Universal C Runtime takes "%n" only once it is asked to.
void allow_percent_n() { _set_printf_count_output(1); }
