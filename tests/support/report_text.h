// The report of fixedreport and numberreport, as they print it after a
// number: the number, its half, square and cube, each with two decimals.
#pragma once

#include "messages.h"

#include <string>

inline std::string report(char const *number, char const *half, char const *square, char const *cube)
{
    return std::string("\nYour number is ") + number + "\nHalf of it is " + half + "\nSquare it to get " + square +
           "\nCube it to get " + cube + "\n";
}
