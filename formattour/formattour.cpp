// formattour: one fixed set of values shown through the conversions of printf.

#include <cerrno>
#include <cstdio>

#include "formattour/percent_n.h"

int main()
{
    int num = 425;
    short short_num = 17;
    int big_num = 61817;
    long long_num = 75000;
    long long llong_num = 0x1234567812345678;
    float float_num = 12.978f;
    double double_num = -97.4583;
    signed char letter = 'X';
    char alphabet[27] = "abcdefghijklmnopqrstuvwxyz";
    void *num_ptr = &num;
    void *letter_ptr = &letter;
    int c1;
    int c2;
    int status = 0;

    std::puts("Integers:");
    std::printf("%i  %o  %x  %u\n", num, num, num, num);
    std::printf("%x  %X  %#x %#X\n", num, num, num, num);
    std::printf("%+i % i %07i %.7i\n", num, num, num, num);
    std::printf("%i  %o  %x  %u\n", short_num, short_num, short_num, short_num);
    std::printf("%i  %o  %x  %u\n", big_num, big_num, big_num, big_num);
    std::printf("%ld  %lo  %lx  %lu\n", long_num, long_num, long_num, long_num);
    std::printf("%lli %llo %llx %llu\n", llong_num, llong_num, llong_num, llong_num);

    std::puts("\nFloats and Doubles:");
    std::printf("%f  %e  %g\n", float_num, float_num, float_num);
    std::printf("%.2f  %.2e\n", float_num, float_num);
    std::printf("%.0f  %.0e\n", float_num, float_num);
    std::printf("%7.2f  %7.2e\n", float_num, float_num);
    std::printf("%f  %e  %g\n", double_num, double_num, double_num);
    std::printf("%.*f\n", 3, double_num);
    std::printf("%*.*f\n", 8, 2, double_num);

    std::puts("\nCharacters:");
    std::printf("%c\n", letter);
    std::printf("%3c%3c\n", letter, letter);
    std::printf("%x\n", letter);

    std::puts("\nStrings:");
    std::puts(alphabet);
    std::printf("%.5s\n", alphabet);
    std::printf("%30s\n", alphabet);
    std::printf("%20.5s\n", alphabet);
    std::printf("%-20.5s\n", alphabet);

    std::puts("\nPointers:");
    std::printf("%p  %p\n\n", num_ptr, letter_ptr);

    // The C library's own printf: the checked one of a hardened build vets a
    // format that holds %n by reading /proc/self/maps, and ends the program
    // where it cannot (in a sandbox, or with no descriptor left).
    // A printf that fails takes no counts. One that was refused, rather than
    // cut short by a failed write, is reported here; the write, at the close.
    allow_percent_n();
    if (__builtin_printf("This%n is fun.%n\n", &c1, &c2) >= 0) {
        std::printf("c1 = %i, c2 = %i\n", c1, c2);
    } else if (!std::ferror(stdout)) {
        std::perror("formattour: printf with %n");
        status = 1;
    }

    // Closed, so that an error that only the close sees is reported too;
    // flushed first, since a close on Windows does not report a failed flush.
    // errno holds the cause of the last write that failed, where the C
    // runtime gave one.
    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {
        if (errno == 0)
            std::fputs("formattour: write error\n", stderr);
        else
            std::perror("formattour: write error");
        return 1;
    }
    return status;
}
