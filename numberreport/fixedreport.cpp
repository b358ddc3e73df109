// fixedreport: the number report for 6.5.

#include <cstdio>

#include "numberreport/report.h"

int main()
{
    float const base_value = 6.5f;

    print_number_report(make_number_report(base_value));

    // Closed, so that an error that only the close sees is reported too;
    // flushed first, since a close on Windows does not report a failed flush.
    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {
        std::perror("fixedreport: write error");
        return 1;
    }
    return 0;
}
