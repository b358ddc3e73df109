// Starts a built program as a child process and collects what it did.
//
// Test programs that link the runner get its main, which takes, besides
// GoogleTest's flags, where the programs under test are and what runs them:
//
//   --programs=DIR    run the programs of DIR instead of the ones built here
//   --system=windows  they are Windows programs, NAME.exe in DIR
//   --c-library=NAME  their C library: glibc (the default), musl, msvcrt or
//                     ucrt
//   --c-library-release=FILE
//                     a program built beside them that says their C library's
//                     release (c_library_release.cpp); the one built here
//                     when none is given
//   --wrapper=WORD    put in front of each program (Wine, qemu-user); one
//                     word a flag, in order
//   --buffering=WORD  put between the wrapper and the program to set the
//                     buffering of its standard output, %s standing for the
//                     mode (L or 0); "stdbuf -o%s" when none is given, and
//                     none at all for Windows programs or musl's static ones
//   --time-limit=S    how long a run may take, in seconds, before it counts
//                     as hung: the limit of what runs the programs (qemu,
//                     Wine; platforms/time-limits.cmake), the native one
//                     when none is given
//
// The environment variable TEST_WRAPPER, when set, holds words put in front
// of all of that (a memory checker, for instance), and the limit is then
// that of a wrapped run. Where RUNNER_TIME_LOG names a file, each run of a
// test that passed and took the limit of its target adds a line to it:
// what ran it (native, qemu, wine, wrapped), its seconds, the test and the
// program (tests/ci/time_limits.py reads it).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct run_options {
    std::vector<std::string> args{};    // after the program's own name
    std::vector<std::string> tracer{};  // words in front of everything else (a system call tracer)
    std::optional<std::string> input{}; // bytes on standard input; none: standard input closed
    std::string input_path{};           // standard input from this file instead
    std::string directory{};            // working folder; empty: the caller's
    std::string output_path{};          // standard output to this file instead of a pipe
    bool append_output = false;         // added to the end of that file, which is not truncated
    bool close_output = false;          // standard output closed
    bool close_error = false;           // standard error closed
    bool output_reader_gone = false;    // standard output a pipe whose reader has left
    std::string output_buffering{};     // "L" (lines) or "0" (none): standard output so buffered, by stdbuf
    bool nonblocking_input = false;     // standard input non-blocking and left open after the bytes,
                                        // so that a read past them fails at once
    std::optional<std::chrono::seconds> time_limit{}; // then the child is killed as hung, a failure of
                                                      // the test; none: the target's (target_time_limit)
};

// What a run keeps of each of its outputs: five times the most that any test
// expects (copying.h's 3 MiB), so that a program that never stops writing
// (a fault that loops on EOF, say) ends a test, not the test program.
constexpr std::size_t kept_output_limit = 16 << 20;

struct run_result {
    std::string out;
    std::string err;
    int status;           // exit status, or 128 plus the signal that ended the child
    bool hung = false;    // killed at the time limit
    bool runaway = false; // killed for writing more than kept_output_limit bytes on a stream
    double seconds = 0;   // how long it ran
};

// How long a run of the programs under test may take, and what runs them:
// "native", "qemu", "wine" or "wrapped" (TEST_WRAPPER).
std::chrono::seconds target_time_limit();
std::string const &target_runs_kind();

// Runs the program built here as program, or its namesake under test, with
// options.
run_result run(std::string const &program, run_options const &options = {});

// Keeps a run of the running test, its words and how it ended; once the
// test has failed, its last runs are shown on standard output (run_log.cpp,
// set up by the runner's main with show_runs_of_failed_tests()).
void note_run(std::vector<std::string> const &words, run_result const &result, bool target_limit);
void show_runs_of_failed_tests();

// Says that the running test runs something again, and why: on standard
// error, and as a line of the file that RUNNER_RETRY_LOG names, where it
// names one (CI counts them there).
void note_retry(std::string const &why);

// Whether a Windows run's standard error is Wine's own error lines alone
// ("[TID:]err:CHANNEL:…", those that the wrapper's WINEDEBUG keeps: its
// failures to start a process): the sign of a run whose program never ran.
bool only_wine_errors(std::string const &err);

// Runs words, a command and its arguments, with options (options.args and
// options.tracer aside).
run_result run_command(std::vector<std::string> words, run_options const &options = {});

// The words that run the program: options.tracer, wrapper(), the file of the
// program under test and options.args.
std::vector<std::string> command(std::string const &program, run_options const &options = {});

// The words put in front of each program: TEST_WRAPPER's and --wrapper's.
std::vector<std::string> wrapper();

// The file of the program under test that stands for program, and the
// program's name, as in its messages.
std::string program_file(std::string const &program);
std::string program_name(std::string const &program);

// The words of a text, split at blanks.
std::vector<std::string> split_words(char const *words);

// The names of the programs that the test program was built to run
// (add_process_test's PROGRAMS), for the tests that must cover each of them.
#ifdef TESTED_PROGRAMS
inline std::vector<std::string> tested_programs() { return split_words(TESTED_PROGRAMS); }
#endif

// What differs by platform, stated here alone: on Windows the programs end
// each line of text output with CR LF, and "%p" writes 16 lower-case hex
// digits with no 0x. The copies of data are byte-exact on both.
bool testing_windows_programs();
std::string const &testing_c_library(); // glibc, musl, msvcrt or ucrt
// The release of that C library, as it says itself where the programs run:
// "glibc 2.36", "musl 1.2.3", "ucrt 12" (for Windows, mingw-w64's release,
// whose scanf and printf the programs carry). It throws where the library
// that says so is not testing_c_library().
std::string const &testing_c_library_release();
std::string text(std::string const &lines); // lines as the programs write them
char const *address_pattern();              // what "%p" writes, as a regular expression
// Diagnostics "program: what: cause", one a line, as far as they can be
// compared: a cause is the C library's text, written here as glibc words it.
// musl words some otherwise, and they are compared as musl words them;
// Windows words all otherwise, so there each line ends before its cause, and
// with LF, unless the cause says there was no error.
std::string diagnostic(std::string const &lines);
// The line of a program whose scanf failed: with the C library's cause,
// which mingw-w64's scanf does not leave in errno, so none on Windows.
std::string scanf_error(std::string const &program, std::string const &cause);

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

// Lets a reader that waits for a FIFO's writer go on, should the program
// under test never have opened it: the reader then finds the FIFO empty.
void release_reader_of(std::string const &fifo);
