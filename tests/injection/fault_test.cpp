// Every system call that can fail in real life, made to fail once, at each of
// its occurrences, in realistic runs of each program (strace's fault
// injection). Each run must end as the run without a fault did, or fail with
// a message and with nothing altered: a file that the run without a fault
// left as it was stays so. Calls that the dynamic loader makes before main
// are out of scope: a program cannot survive or report what fails before it
// starts. A static program has no loader, and its C library (musl's) no
// frames that strace can follow back to main: every call after its start
// is its own.
#include "copying.h"
#include "every_program.h"
#include "fifo_peer.h"
#include "runner.h"
#include "strace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct scenario {
    char const *name;
    char const *program;
    std::string typed{};                        // standard input, through a pipe
    std::map<std::string, std::string> files{}; // in the folder at start
    std::string input_file{};                   // standard input from this file instead
    std::string output_file{};                  // standard output into this file
    bool append = false;                        // added to that file
    int status = 0;                             // of the run without a fault
    std::vector<std::string> links{};           // hard links to src, made at start
};

void PrintTo(scenario const &s, std::ostream *os) { *os << s.name; }

// Every file in a folder but the trace, with its bytes as far as they
// compare.
std::map<std::string, std::string> files_in(std::string const &folder)
{
    auto found = folder_contents(folder);
    found.erase("trace");
    for (auto &[name, bytes] : found)
        bytes = comparable(bytes);
    return found;
}

// What the report of a failed call must name, read from the run without
// the fault up to that call, and from the call's line: the file as the
// program names it (the path that it opened, or that opened the
// descriptor; "read error" and "write error" for standard input and
// output; none where the call names no file that can be told), and the
// cause, in strace's words.
struct failed_call {
    std::string file;
    std::string cause;
    bool of_a_written_file = false; // a write or close of a file that the program opened to write
};

failed_call failed_call_of(std::string const &trace_path, fault const &f, std::string const &injected)
{
    static std::regex const opened(R"re(^open(at)?\((AT_FDCWD, )?"([^"]*)".*\) = (\d+)$)re");
    static std::regex const descriptor(R"re(^[a-z0-9_]+\((\[\{fd=)?(\d+)[,\]}]?)re");
    static std::regex const path(R"re(^[a-z0-9_]+\((AT_FDCWD, )?"([^"]*)")re");
    static std::regex const cause(R"re(= -1 [A-Z0-9]+ \((.*)\) \(INJECTED\)$)re");
    std::map<std::string, std::string> files{{"0", "read error"}, {"1", "write error"}};
    std::map<std::string, bool> written;
    std::ifstream trace(trace_path);
    std::map<std::string, int> counts;
    for (std::string line; std::getline(trace, line);) {
        std::string const call = line.substr(0, line.find('('));
        if (call == f.call && ++counts[call] == f.occurrence)
            break;
        if (std::smatch m; line.starts_with("open") && std::regex_match(line, m, opened)) {
            files[m[4].str()] = m[3].str();
            written[m[4].str()] =
                line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos;
        }
    }
    failed_call found;
    if (std::smatch m; std::regex_search(injected, m, cause))
        found.cause = m[1].str();
    if (std::smatch m; std::regex_search(injected, m, path))
        found.file = m[2].str();
    else if (std::regex_search(injected, m, descriptor) && files.contains(m[2].str())) {
        found.file = files.at(m[2].str());
        found.of_a_written_file = (f.call == "write" || f.call == "writev" || f.call == "close") &&
                                  written.contains(m[2].str()) && written.at(m[2].str());
    }
    // A standard stream that is only looked at (its kind, its buffering)
    // has no name in a report.
    if ((found.file == "read error" && f.call != "read" && f.call != "readv") ||
        (found.file == "write error" && f.call != "write" && f.call != "writev" && f.call != "close"))
        found.file.clear();
    return found;
}

// Where a C library reports another cause than the failed call's: musl's
// scanf, having read no number, sets errno to EINVAL after the read that
// failed, so that numberreport names that cause (POSIX has the read's).
struct cause_departure {
    char const *library;
    char const *program;
    int status; // of the run without a fault: 1, no number read
    char const *call;
    char const *cause;
};
cause_departure const cause_departures[] = {{"musl", NUMBERREPORT, 1, "read", "Invalid argument"}};

std::string reported_cause(scenario const &s, fault const &f, std::string const &cause)
{
    for (auto const &d : cause_departures)
        if (testing_c_library() == d.library && std::string(s.program) == d.program && s.status == d.status &&
            f.call == d.call)
            return d.cause;
    return cause;
}

// The rule that the report of a failed call broke, or nothing: standard
// error gives its cause, and names its file where the call names one; for
// filecopy, the line on standard output names that file too.
std::string broken_report(scenario const &s, failed_call const &failed, run_result const &result)
{
    std::string const cause = diagnostic(": " + failed.cause + "\n");
    std::string const err = diagnostic(result.err);
    if (failed.cause.empty() || err.find(cause) == std::string::npos)
        return "standard error does not give the cause \"" + failed.cause + "\": " + result.err;
    if (failed.file.empty())
        return "";
    std::string const named = (failed.file.ends_with(" error") ? "" : "filecopy: ") + failed.file + cause;
    if (err.find(named) == std::string::npos)
        return "standard error does not name " + failed.file + " with the cause: " + result.err;
    if (std::string(s.program) == FILECOPY && !failed.file.ends_with(" error")) {
        auto const last_line = result.out.substr(result.out.rfind('\n', result.out.size() - 2) + 1);
        if (last_line.find(" " + failed.file) == std::string::npos)
            return "standard output does not name " + failed.file + ": " + result.out;
    }
    return "";
}

class fault_injection : public testing::TestWithParam<scenario> {
protected:
    // Runs the scenario in a fresh folder, with tracer in front. A file that
    // the run makes its standard output counts as its output, not as a file.
    run_result run_in(scratch_folder const &folder, std::vector<std::string> tracer) const
    {
        auto result = run_program(folder, std::move(tracer));
        auto const &s = GetParam();
        if (!s.output_file.empty() && !s.files.contains(s.output_file)) {
            result.out = read_file(folder.file(s.output_file));
            fs::remove(folder.file(s.output_file));
        }
        return result;
    }

private:
    run_result run_program(scratch_folder const &folder, std::vector<std::string> tracer) const
    {
        auto const &s = GetParam();
        for (auto const &[name, bytes] : s.files)
            write_file(folder.file(name), bytes);
        for (auto const &link : s.links)
            fs::create_hard_link(folder.file("src"), folder.file(link));
        tracer.insert(tracer.begin(), at_most_64_mib.begin(), at_most_64_mib.end());
        run_options options{
            .tracer = std::move(tracer), .directory = folder.path(), .append_output = s.append, .time_limit = 20s};
        if (!s.input_file.empty())
            options.input_path = folder.file(s.input_file);
        else
            options.input = s.typed;
        if (!s.output_file.empty())
            options.output_path = folder.file(s.output_file);
        return run(s.program, options);
    }
};

TEST_P(fault_injection, every_failure_is_survived_or_reported)
{
    auto const &s = GetParam();
    scratch_folder clean;
    std::string const trace = clean.file("trace");
    auto const expected = run_in(clean, {"strace", "-qq", "-k", "-o", trace});
    ASSERT_EQ(expected.status, s.status) << "the run without a fault: " << expected.out << expected.err;
    auto const expected_files = files_in(clean.path());
    std::map<std::string, std::string> start;
    for (auto const &[name, bytes] : s.files)
        start[name] = comparable(bytes);
    for (auto const &link : s.links)
        start[link] = start.at("src");

    auto const faults = faults_of(trace, is_static_program(program_file(s.program)));
    ASSERT_FALSE(faults.empty()) << "no call of the program's own in " << trace;
    std::cout << s.name << ": " << faults.size() << " runs, each with one call failing\n";
    for (auto const &f : faults) {
        scratch_folder folder;
        std::string const log = folder.file("trace");
        auto const result = run_in(folder, under_strace(log, f.call, {describe(f)}));
        std::string const why = describe(f) + " in " + s.name;
        std::ifstream traced(log);
        std::string injected;
        for (std::string line; injected.empty() && std::getline(traced, line);)
            if (line.find("(INJECTED)") != std::string::npos)
                injected = line;
        if (injected.empty()) {
            ADD_FAILURE() << why << ": the call was not made; the runs differ";
            continue;
        }
        // A message that cannot be written to standard error is all that a
        // program can lose there.
        bool const message_lost = injected.rfind("write(2,", 0) == 0 || injected.rfind("writev(2,", 0) == 0;
        ASSERT_FALSE(result.hung) << why << ": hung";
        ASSERT_LT(result.status, 128) << why << ": ended by signal " << result.status - 128 << "\n" << result.err;

        // Each file is as the run without a fault left it, or as it was;
        // one that this run was asked to write may be cut short, if the run
        // says it failed.
        auto const files = files_in(folder.path());
        std::set<std::string> names;
        for (auto const *map : {&files, &expected_files, static_cast<decltype(files) const *>(&start)})
            for (auto const &entry : *map)
                names.insert(entry.first);
        for (auto const &name : names) {
            auto const now = files.find(name);
            auto const then = expected_files.find(name);
            auto const before = start.find(name);
            bool const as_without_fault = (now == files.end()) == (then == expected_files.end()) &&
                                          (now == files.end() || now->second == then->second);
            bool const as_at_start = (now == files.end()) == (before == start.end()) &&
                                     (now == files.end() || now->second == before->second);
            bool const written_without_fault =
                !(then == expected_files.end() && before == start.end()) &&
                !(then != expected_files.end() && before != start.end() && then->second == before->second);
            EXPECT_TRUE(as_without_fault || as_at_start || (result.status != 0 && written_without_fault))
                << why << ": " << name << " was altered";
        }

        auto failed = failed_call_of(trace, f, injected);
        bool const same = result.status == expected.status && comparable(result.out) == comparable(expected.out) &&
                          result.err == expected.err;
        // A file written is only as good as its last write and its close.
        if (same && failed.of_a_written_file)
            ADD_FAILURE() << why << ": " << injected << ": not reported";
        if (same)
            continue;
        if (result.status == 0) {
            EXPECT_EQ(s.status, 0) << why << ": a refusal became a success";
            EXPECT_GT(result.err.size(), expected.err.size()) << why << ": silent; wrote\n" << result.out << result.err;
            // What a lost write leaves out, and nothing else: no line of a
            // failure that it then went on from.
            std::string const out = comparable(result.out);
            std::string const whole = comparable(expected.out);
            std::size_t kept = 0;
            for (char const c : whole)
                kept += kept < out.size() && out[kept] == c;
            EXPECT_EQ(kept, out.size()) << why << ": wrote what the run without it did not:\n" << result.out;
        } else if (!message_lost) {
            failed.cause = reported_cause(s, f, failed.cause);
            std::string const broken = broken_report(s, failed, result);
            EXPECT_EQ(broken, "") << why << ": " << injected;
        }
    }
}

std::map<std::string, std::string> const source = {{"src", source_bytes}};
std::map<std::string, std::string> const source_and_old = {{"src", source_bytes}, {"old", "an older file\n"}};

std::vector<scenario> const scenarios = {
    scenario{.name = "formattour_to_a_pipe", .program = FORMATTOUR},
    scenario{.name = "formattour_to_a_file", .program = FORMATTOUR, .output_file = "out"},
    scenario{.name = "fixedreport", .program = FIXEDREPORT},
    scenario{.name = "numberreport", .program = NUMBERREPORT, .typed = "90.84\n"},
    scenario{.name = "numberreport_without_a_number", .program = NUMBERREPORT, .typed = "abc\n", .status = 1},
    scenario{.name = "charecho_from_a_pipe", .program = CHARECHO, .typed = source_bytes},
    scenario{.name = "charecho_file_to_file",
             .program = CHARECHO,
             .files = source,
             .input_file = "src",
             .output_file = "out"},
    scenario{.name = "charecho_file_onto_itself",
             .program = CHARECHO,
             .files = source,
             .input_file = "src",
             .output_file = "src",
             .append = true,
             .status = 1},
    scenario{.name = "filecopy_to_a_new_file", .program = FILECOPY, .typed = "src dst\n", .files = source},
    scenario{.name = "filecopy_over_a_file", .program = FILECOPY, .typed = "src old\n", .files = source_and_old},
    scenario{.name = "filecopy_names_from_a_file",
             .program = FILECOPY,
             .files = {{"src", source_bytes}, {"names", "src dst\n"}},
             .input_file = "names"},
    scenario{.name = "filecopy_over_a_file_names_from_a_file",
             .program = FILECOPY,
             .files = {{"src", source_bytes}, {"old", "an older file\n"}, {"names", "src old\n"}},
             .input_file = "names"},
    scenario{.name = "filecopy_to_standard_output_as_a_file",
             .program = FILECOPY,
             .typed = "src dst\n",
             .files = source,
             .output_file = "out"},
    scenario{
        .name = "filecopy_source_named_twice", .program = FILECOPY, .typed = "src src\n", .files = source, .status = 2},
    scenario{.name = "filecopy_source_by_a_hard_link",
             .program = FILECOPY,
             .typed = "src hard\n",
             .files = source,
             .status = 2,
             .links = {"hard"}},
    scenario{.name = "filecopy_into_its_standard_output",
             .program = FILECOPY,
             .typed = "src out\n",
             .files = source,
             .output_file = "out",
             .status = 2},
    scenario{.name = "filecopy_from_the_pipe_of_the_names",
             .program = FILECOPY,
             .typed = "/dev/stdin dst\nDATA\n",
             .files = source,
             .status = 1},
    scenario{.name = "filecopy_missing_source", .program = FILECOPY, .typed = "nosuch dst\n", .status = 1},
    scenario{.name = "filecopy_output_in_a_missing_folder",
             .program = FILECOPY,
             .typed = "src nosuch/dst\n",
             .files = source,
             .status = 2},
    scenario{.name = "filecopy_name_too_long",
             .program = FILECOPY,
             .typed = "src " + std::string(name_limit + 1, 'n') + "\n",
             .files = source,
             .status = 2},
};

INSTANTIATE_TEST_SUITE_P(programs, fault_injection, testing::ValuesIn(scenarios),
                         [](auto const &info) { return std::string(info.param.name); });

// A program added to the project gets its scenarios here, or this fails.
TEST(fault_injection_scenarios, cover_every_program) { expect_a_row_for_every_program(scenarios); }

} // namespace
