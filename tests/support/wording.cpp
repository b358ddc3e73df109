// What differs by platform in the programs' words: line ends, "%p", the
// causes of failures (runner.h says how).
#include "runner.h"

#include <sstream>
#include <string>
#include <string_view>
#include <utility>

std::string text(std::string const &lines)
{
    if (!testing_windows_programs())
        return lines;
    std::string crlf;
    for (char c : lines) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

std::string diagnostic(std::string const &lines)
{
    // musl's words for the causes that differ from glibc's.
    static std::pair<std::string_view, std::string_view> const musl_causes[] = {
        {": Input/output error\n", ": I/O error\n"},
        {": Cannot allocate memory\n", ": Out of memory\n"},
        {": Too many open files\n", ": No file descriptors available\n"},
        {": Too many levels of symbolic links\n", ": Symbolic link loop\n"},
        {": Value too large for defined data type\n", ": Value too large for data type\n"},
    };
    std::string compared;
    std::istringstream split(lines);
    for (std::string line; std::getline(split, line);) {
        line += '\n';
        if (testing_c_library() == "musl") {
            for (auto const &[glibc, musl] : musl_causes)
                if (line.ends_with(glibc))
                    line.replace(line.size() - glibc.size(), glibc.size(), musl);
        } else if (testing_windows_programs()) {
            line.erase(line.size() - (line.ends_with("\r\n") ? 2 : 1));
            // A cause that says there was no error is none: kept, to differ.
            if (!line.ends_with(": No error"))
                line.erase(line.rfind(": ") + 1);
            line += '\n';
        }
        compared += line;
    }
    return compared;
}

std::string scanf_error(std::string const &program, std::string const &cause)
{
    return testing_windows_programs() ? text(program + ": read error\n") : program + ": read error: " + cause + "\n";
}

char const *address_pattern() { return testing_windows_programs() ? "[0-9a-f]{16}" : "0x[0-9a-f]+"; }
