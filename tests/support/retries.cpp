// The one run that is run again: a Windows program whose Wine died as it
// started; and the note that says so.
#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace {

// What a folder holds, as names, sizes and times of change, to tell whether
// a run changed anything there: the run's own folder, or the caller's.
std::string state_of(std::string const &folder)
{
    std::string state;
    std::error_code error;
    for (auto const &entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        auto const size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
        auto const time = entry.last_write_time(error).time_since_epoch().count();
        state += entry.path().filename().string() + " " + std::to_string(size) + " " + std::to_string(time) + "\n";
    }
    return state;
}

} // namespace

bool only_wine_errors(std::string const &err)
{
    // A few lines at most: a longer text is a program's own.
    static std::regex const wine_lines("(([0-9a-f]+:)?err:[a-z0-9_]+:[^\n]*\n?)+");
    return err.size() <= 4096 && std::regex_match(err, wine_lines);
}

void note_retry(std::string const &why)
{
    auto const *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string const name = test == nullptr ? "(no test)" : std::string(test->test_suite_name()) + "." + test->name();
    std::fprintf(stderr, "runner: %s: %s: run again\n", name.c_str(), why.c_str());
    if (char const *log = std::getenv("RUNNER_RETRY_LOG")) {
        std::ofstream out(log, std::ios::app);
        out << name << ": " << why << "\n";
    }
}

run_result run(std::string const &program, run_options const &options)
{
    // A Wine process that dies as it starts never runs its program: it
    // writes nothing to standard output, at most Wine's own error lines to
    // standard error, and ends with status 1. The cause seen (Wine's heap
    // placed over the page of its shared user data: "err:virtual:
    // virtual_alloc_first_teb wine: failed to map the shared user data") is
    // gone with the unrandomized start of the wrapper (cross-targets.cmake);
    // none of the programs ends so with its output and error pipes open,
    // so such a run, and only such a run, is still run again, twice at
    // most, and said so with what Wine said (note_retry): counted, never
    // passed over.
    bool const both_pipes =
        !options.close_output && options.output_path.empty() && !options.output_reader_gone && !options.close_error;
    bool const may_retry = testing_windows_programs() && both_pipes;
    std::string const before = may_retry ? state_of(options.directory) : "";
    auto result = run_command(command(program, options), options);
    for (int again = 0; again < 2 && may_retry && result.status == 1 && !result.hung && result.out.empty() &&
                        (result.err.empty() || only_wine_errors(result.err)) && state_of(options.directory) == before;
         ++again) {
        note_retry(program_file(program) + " wrote nothing and ended with status 1 under Wine" +
                   (result.err.empty() ? "" : ", which said: " + result.err.substr(0, result.err.find('\n'))));
        result = run_command(command(program, options), options);
    }
    return result;
}
