// fixedreport: the number report for 6.5.

#include <cerrno>
#include <cstdio>

#include "numberreport/report.h"

int main()
{
    float const base_value = 6.5f;

    print_number_report(make_number_report(base_value));

    // Closed, so that an error that only the close sees is reported too;
    // flushed first, since a close on Windows does not report a failed flush.
    // errno holds the cause of the last write that failed, where the C
    // runtime gave one.
    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {
        if (errno == 0)
            std::fputs("fixedreport: write error\n", stderr);
        else
            std::perror("fixedreport: write error");
        return 1;
    }
    return 0;
}
