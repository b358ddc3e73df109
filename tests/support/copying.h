// What the tests of the copy programs share: filecopy's own lines, bytes of
// every value and bytes that a text stream would change, a guard for a copy
// without end, and a folder as it stands.
#pragma once

#include "messages.h"
#include "runner.h"

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

inline std::string const prompts = std::string(source_prompt) + output_prompt;
inline std::string const copied = std::string(copied_line) + "\n";

inline std::string every_byte_value()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// Three megabytes that no buffer size divides, from a fixed seed.
inline std::string random_bytes()
{
    std::mt19937 generator(20261216);
    std::string bytes(3 * 1024 * 1024 + 7, '\0');
    for (char &byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// Line ends of every kind, bytes 0 and 255, and 0x1A, which ends a Windows
// text stream.
inline std::string const line_ends_and_control_z{"A\nB\r\nC\rD\xff\0E\x1a"
                                                 "F\nG",
                                                 15};

// Words in front of a program that may copy without end: it is stopped at
// 64 MiB, before it fills the disk.
inline std::vector<std::string> const at_most_64_mib = {"prlimit", "--fsize=67108864"};

// Every entry below a folder, by its path in it, with its bytes; a link as
// where it leads, a FIFO and a folder as one.
inline std::map<std::string, std::string> folder_contents(std::string const &folder)
{
    std::map<std::string, std::string> found;
    for (auto const &entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string const name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            found[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            found[name] = read_file(entry.path().string());
        else if (entry.is_fifo())
            found[name] = "(fifo)";
        else
            found[name] = "(folder)";
    }
    return found;
}
