// Starts a built program as a child process and collects what it did.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct run_options {
    std::vector<std::string> args{};      // after the program's own name
    std::optional<std::string> input{};   // bytes on standard input; none: standard input closed
    std::string input_path{};             // standard input from this file instead
    std::string directory{};              // working folder; empty: the caller's
    std::string output_path{};            // standard output to this file instead of a pipe
    bool append_output = false;           // added to the end of that file, which is not truncated
    bool close_output = false;            // standard output closed
    bool output_reader_gone = false;      // standard output a pipe whose reader has left
    std::string output_buffering{};       // "L" (lines) or "0" (none): standard output so buffered, by stdbuf
    bool nonblocking_input = false;       // standard input non-blocking and left open after the bytes,
                                          // so that a read past them fails at once
    std::chrono::seconds time_limit{120}; // then the child is killed as hung
};

struct run_result {
    std::string out;
    std::string err;
    int status;        // exit status, or 128 plus the signal that ended the child
    bool hung = false; // killed at the time limit
};

// Runs program with options; the environment variable TEST_WRAPPER, when set,
// holds words put in front of the command (a memory checker, for instance).
// Where TEST_WINDOWS_PROGRAMS names a folder, the program of the same name
// with ".exe" in that folder is run instead, through TEST_WRAPPER (Wine).
run_result run(std::string const &program, run_options const &options = {});

// Whether the options reach the programs under test: stdbuf reaches no
// Windows C runtime, and Wine reads a non-blocking pipe as a blocking one.
bool applies_here(run_options const &options);

// What differs by platform, stated here alone: on Windows the programs end
// each line of text output with CR LF, and "%p" writes 16 lower-case hex
// digits with no 0x. The copies of data are byte-exact on both.
bool testing_windows_programs();
std::string text(std::string const &lines); // lines as the programs write them
char const *address_pattern();              // what "%p" writes, as a regular expression
// A diagnostic "program: what: cause" as far as it can be compared: its cause
// is the C library's text, which Windows words otherwise, so there it ends
// before the cause.
std::string diagnostic(std::string const &line);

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
