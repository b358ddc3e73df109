// The programs' fixed lines, as the tests and the package checks expect
// them: each stated here alone. The package checks, in shell, read this
// file too (messages.sh), so each line stays one plain string literal.
#pragma once

#include <cstddef>

inline constexpr char number_prompt[] = "Enter a number between 1 and 100: ";
inline constexpr char no_number[] = "No number was read.";
inline constexpr char source_prompt[] = "Enter name of file to be copied: ";
inline constexpr char output_prompt[] = "Enter name of output file: ";
inline constexpr char copied_line[] = "File has been copied.";

// filecopy's longest name, in bytes, stated here on its own: a test that
// takes it from the program would follow the program into any change.
inline constexpr std::size_t name_limit = 63;
