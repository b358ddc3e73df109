// Reference for the benchmark: the copy loop with the locking character calls.

#include <cstdio>

int main()
{
    int current_char;

    while ((current_char = std::getchar()) != EOF)
        std::putchar(current_char);
    return 0;
}
