// What the tests of the copy programs share: filecopy's own lines, bytes that
// a text stream would change, a guard for a copy without end, and a folder
// as it stands.
#pragma once

#include "runner.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

inline std::string const prompts = "Enter name of file to be copied: Enter name of output file: ";
inline std::string const copied = "File has been copied.\n";

// Line ends of every kind, bytes 0 and 255, and 0x1A, which ends a Windows
// text stream.
inline std::string const line_ends_and_control_z{"A\nB\r\nC\rD\xff\0E\x1a"
                                                 "F\nG",
                                                 15};

// Words in front of a program that may copy without end: it is stopped at
// 64 MiB, before it fills the disk.
inline std::vector<std::string> const at_most_64_mib = {"prlimit", "--fsize=67108864"};

// Every entry below a folder, by its path in it, with its bytes; a link as
// where it leads, a folder as one.
inline std::map<std::string, std::string> folder_contents(std::string const &folder)
{
    std::map<std::string, std::string> found;
    for (auto const &entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string const name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            found[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            found[name] = read_file(entry.path().string());
        else
            found[name] = "(folder)";
    }
    return found;
}
