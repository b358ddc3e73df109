// Starts a built program as a child process and collects what it did.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct run_options {
    std::vector<std::string> args{};    // after the program's own name
    std::optional<std::string> input{}; // bytes on standard input; none: standard input closed
    std::string input_path{};           // standard input from this file instead
    std::string directory{};            // working folder; empty: the caller's
    std::string output_path{};          // standard output to this file instead of a pipe
    bool close_output = false;          // standard output closed
};

struct run_result {
    std::string out;
    std::string err;
    int status; // exit status, or 128 plus the signal that ended the child
};

// Runs program with options; the environment variable TEST_WRAPPER, when set,
// holds words put in front of the command (a memory checker, for instance).
run_result run(std::string const &program, run_options const &options = {});

// A fresh, empty folder that is removed with everything in it when it goes.
class scratch_folder {
public:
    scratch_folder();
    ~scratch_folder();
    scratch_folder(scratch_folder const &) = delete;
    scratch_folder &operator=(scratch_folder const &) = delete;

    std::string const &path() const { return path_; }
    std::string file(std::string const &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(std::string const &path);
void write_file(std::string const &path, std::string const &bytes);
