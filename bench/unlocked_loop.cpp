// Reference for the benchmark: the bare unlocked copy loop, with no checks.

#include <cstdio>

int main()
{
    int current_char;

    while ((current_char = getchar_unlocked()) != EOF)
        putchar_unlocked(current_char);
    return 0;
}
