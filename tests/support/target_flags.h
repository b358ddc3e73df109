// The runner's own flags (runner.h names them): where the programs under
// test are and what runs them, as main took them from the command line.
// Inside the runner alone.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Where the programs under test are and what runs them: the flags of main.
struct target_options {
    std::string programs;                                 // empty: the programs built here
    bool windows = false;                                 // NAME.exe, run by Wine
    std::string c_library = "glibc";                      // glibc, musl, msvcrt or ucrt
    std::string c_library_release = C_LIBRARY_RELEASE;    // the program that says its release
    std::vector<std::string> wrapper;                     // in front of each program
    std::vector<std::string> buffering{"stdbuf", "-o%s"}; // sets the buffering of standard output
    std::optional<std::chrono::seconds> time_limit;       // none: the native one
};

// The flags that main took.
target_options &target();

// Takes the runner's flags out of argv; false on a flag that it does not know.
bool take_target_flags(int &argc, char **argv);
