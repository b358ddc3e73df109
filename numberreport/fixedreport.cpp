// fixedreport: the number report for 6.5.

#include <cstdio>

#include "numberreport/report.h"

int main()
{
    float const base_value = 6.5f;

    print_number_report(make_number_report(base_value));

    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {
        std::perror("fixedreport: write error");
        return 1;
    }
    return 0;
}
