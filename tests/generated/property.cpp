/*
 * Picks how many cases a property runs, and writes the shell command that repeats a run by hand.
 * The count comes from the environment where it is set, else from whether a wrapper is in use. The
 * command feeds printf's output to the words through a pipe or a file called names.
 */
#include "property.h"

#include "runner.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

int property_cases(int natively, int emulated)
{
    // A count that is no whole number from 1 on would run no case, and pass.
    if (char const *asked = std::getenv("PROPERTY_CASES")) {
        char *end = nullptr;
        // strtol leaves errno alone when it succeeds, so an older error would refuse a good count.
        errno = 0;
        long const cases = std::strtol(asked, &end, 10);
        if (end == asked || *end != '\0' || errno != 0 || cases < 1 || cases > INT_MAX)
            throw std::invalid_argument(std::string("PROPERTY_CASES is no count of cases from 1 on: ") + asked);
        return static_cast<int>(cases);
    }
    return wrapper().empty() ? natively : emulated;
}

namespace {

// The bytes of text as a word of the shell, quoted by printf's escapes.
std::string printf_word(std::string const &bytes)
{
    std::string word = "'";
    for (unsigned char byte : bytes) {
        if (byte == '\'' || byte == '\\' || byte == '%' || byte < 0x20 || byte >= 0x7f) {
            char escape[8];
            // Three octal digits each time, so that a digit after the byte stays text: a newline
            // and then 1 give \0121.
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            word += escape;
        } else {
            word += static_cast<char>(byte);
        }
    }
    return word + "'";
}

std::string shell_word(std::string const &word)
{
    std::string quoted = "'";
    // A single quote closes the word, stands escaped and opens it again: it's becomes 'it'\''s'.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string command_line(std::vector<std::string> const &words, std::string const &input, bool from_a_file)
{
    std::string line = "printf " + printf_word(input) + (from_a_file ? " >names && " : " | ");
    for (auto const &word : words)
        line += shell_word(word) + " ";
    if (from_a_file)
        line += "<names";
    return line;
}
