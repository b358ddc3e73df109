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
#include "fifo_peer.h"
#include "lost_output.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What fails in real life, and how.
std::map<std::string, std::vector<std::string>> const realistic_errors = {
    {"read", {"EIO"}},
    {"readv", {"EIO"}},
    {"write", {"ENOSPC", "EIO"}},
    {"writev", {"ENOSPC", "EIO"}},
    {"open", {"EACCES", "EMFILE", "ENOMEM"}},
    {"openat", {"EACCES", "EMFILE", "ENOMEM"}},
    {"newfstatat", {"EIO", "EOVERFLOW"}},
    {"fstat", {"EIO", "EOVERFLOW"}},
    {"statx", {"EIO"}},
    {"lseek", {"EIO"}},
    {"ftruncate", {"EIO", "EPERM"}},
    {"close", {"EIO"}},
    {"unlink", {"EIO"}},
    {"ioctl", {"EIO"}},
    // A flag that the file's system refuses (O_DIRECT, for one).
    {"fcntl", {"EINVAL"}},
    {"mmap", {"ENOMEM"}},
    {"poll", {"ENOMEM"}},
    {"ppoll", {"ENOMEM"}},
    // Not brk: the kernel answers a break it refuses with the old one, which
    // strace's injected errors cannot stand in for.
};

// The output of a run, but for the addresses of the tour, which differ
// from run to run.
std::string comparable(std::string const &out)
{
    static std::regex const address(address_pattern());
    return std::regex_replace(out, address, "<address>");
}

std::string const source_bytes = [] {
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    return bytes;
}();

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

struct fault {
    std::string call;
    int occurrence; // counted from the start of the process, as strace counts
    std::string error;
};

std::string describe(fault const &f) { return f.call + ":error=" + f.error + ":when=" + std::to_string(f.occurrence); }

// Whether a program of this machine's kind starts with no dynamic loader.
bool is_static_program(std::string const &path)
{
    std::string const bytes = read_file(path);
    Elf64_Ehdr header;
    if (bytes.size() < sizeof header)
        return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::size_t const at = header.e_phoff + std::size_t{header.e_phentsize} * i;
        if (at + sizeof segment > bytes.size())
            return false;
        std::memcpy(&segment, bytes.data() + at, sizeof segment);
        if (segment.p_type == PT_INTERP)
            return false;
    }
    return true;
}

// The calls of the program's own code in a trace of strace -k: those with
// main or exit on their stack, but not the coverage runtime's, which writes
// its counts at exit in a coverage build, or every one after the start of a
// static program. Where one call recurs more than twelve times (a copy's
// reads and writes), the first three, three between and the last two.
std::vector<fault> faults_of(std::string const &trace_path, bool every_call)
{
    std::ifstream trace(trace_path);
    std::map<std::string, int> seen;
    std::map<std::string, std::vector<int>> in_scope;
    std::string call;
    int occurrence = 0;
    bool counted = true;
    for (std::string line; std::getline(trace, line);) {
        if (line.rfind(" > ", 0) == 0) {
            // Frames come innermost first: the runtime's before exit.
            if (line.find("(__gcov_exit+") != std::string::npos)
                counted = true;
            if (!counted && (line.find("(main+") != std::string::npos || line.find("(exit+") != std::string::npos)) {
                in_scope[call].push_back(occurrence);
                counted = true;
            }
            continue;
        }
        call = line.substr(0, line.find('('));
        occurrence = ++seen[call];
        counted = false;
        if (every_call && call != "execve") {
            in_scope[call].push_back(occurrence);
            counted = true;
        }
    }
    std::vector<fault> faults;
    for (auto const &[name, occurrences] : in_scope) {
        auto const errors = realistic_errors.find(name);
        if (errors == realistic_errors.end())
            continue;
        std::set<int> chosen(occurrences.begin(), occurrences.end());
        if (occurrences.size() > 12) {
            std::size_t const n = occurrences.size();
            chosen = {occurrences[0],     occurrences[1],         occurrences[2],     occurrences[n / 4],
                      occurrences[n / 2], occurrences[3 * n / 4], occurrences[n - 2], occurrences[n - 1]};
        }
        for (int at : chosen)
            for (auto const &error : errors->second)
                faults.push_back({name, at, error});
    }
    return faults;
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

// The words that run a program under strace: calls traced into trace, and
// each of injections, call:error=ERROR[:when=N], made to fail.
std::vector<std::string> under_strace(std::string const &trace, std::string const &calls,
                                      std::vector<std::string> const &injections = {})
{
    std::vector<std::string> words{"strace", "-qq", "-o", trace, "-e", "trace=" + calls};
    for (auto const &injection : injections)
        words.insert(words.end(), {"-e", "inject=" + injection});
    return words;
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

// Which call of the kinds named, by commas, and which of its kind, counted as
// strace counts them, is the first whose line in a trace holds words; 0
// where none does.
std::pair<std::string, int> first_occurrence(std::string const &trace_path, std::string const &calls,
                                             std::string const &words)
{
    std::ifstream trace(trace_path);
    std::map<std::string, int> counts;
    for (std::string line; std::getline(trace, line);) {
        std::string const call = line.substr(0, line.find('('));
        if (("," + calls + ",").find("," + call + ",") == std::string::npos)
            continue;
        ++counts[call];
        if (line.find(words) != std::string::npos)
            return {call, counts[call]};
    }
    return {"", 0};
}

// Runs a program twice under strace, with traces into trace: once as it is,
// where it must end with status_without_fault, and once with a fault: the
// first call of the kinds named in calls (by commas) whose line holds words
// fails with error, and where also names calls, each of them fails every
// time; between the runs, between puts back what the first one changed.
// The second run's result; none, after a failure, where the first run went
// otherwise or made no such call.
std::optional<run_result> run_with_failing_call(std::string const &program, run_options options,
                                                std::string const &trace, std::string const &calls,
                                                std::string const &words, std::string const &error,
                                                int status_without_fault, char const *also = nullptr,
                                                std::function<void()> const &between = {})
{
    std::string const traced = calls + (also ? std::string(",") + also : "");
    options.tracer = under_strace(trace, traced);
    if (int const status = run(program, options).status; status != status_without_fault) {
        ADD_FAILURE() << program << " without a fault ended with status " << status;
        return std::nullopt;
    }
    auto const [call, occurrence] = first_occurrence(trace, calls, words);
    if (occurrence == 0) {
        ADD_FAILURE() << program << " made no call of " << calls << " with " << words;
        return std::nullopt;
    }
    if (between)
        between();
    std::vector<std::string> injections{call + ":error=" + error + ":when=" + std::to_string(occurrence)};
    if (also)
        injections.push_back(std::string(also) + ":error=EIO");
    options.tracer = under_strace(trace, traced, injections);
    return run(program, options);
}

// Each program, as it runs with its output lost: what it is given, and its
// status then (filecopy's tells how the copy went, as for its other lost
// messages). A program added to the project gets its row here, or the tests
// below fail.
struct lost_output_case {
    char const *program;
    std::string typed;
    int status;
};

std::vector<lost_output_case> const every_program = {
    {FORMATTOUR, "", 1},      {FIXEDREPORT, "", 1},       {NUMBERREPORT, "6.5\n", 1},
    {CHARECHO, "hello\n", 1}, {FILECOPY, "src dst\n", 0},
};

// Fails for each program that the build gave these tests and that no row
// of the table runs.
template <typename Rows> void expect_a_row_for_every_program(Rows const &rows)
{
    std::set<std::string> covered;
    for (auto const &row : rows)
        covered.insert(program_name(row.program));
    for (auto const &program : tested_programs())
        EXPECT_TRUE(covered.contains(program)) << program << " has no row";
}

TEST(every_program, has_a_row_of_lost_output) { expect_a_row_for_every_program(every_program); }

// A close of standard output that fails, as on NFS or FUSE, where the data
// reach the file only then: each program reports it (coreutils
// tests/misc/close-stdout.sh; gnulib's close-stdout).
TEST(standard_output, a_close_that_fails_is_reported)
{
    for (auto const &c : every_program) {
        scratch_folder folder;
        write_file(folder.file("src"), source_bytes);
        // What runs after main may open and close descriptor 1 again.
        auto const result = run_with_failing_call(
            c.program, {.input = c.typed, .directory = folder.path(), .output_path = folder.file("out")},
            folder.file("trace"), "close", "close(1)", "EIO", 0);
        ASSERT_TRUE(result) << c.program;
        EXPECT_EQ(diagnostic(result->err), diagnostic(write_error(c.program, "Input/output error"))) << c.program;
        EXPECT_EQ(result->status, c.status) << c.program;
    }
}

// A flush of standard output that fails without a cause, as C allows: each
// program says that its output was lost, and no cause ("Success").
TEST(standard_output_with_preloaded_libraries, a_flush_that_fails_without_a_cause_is_reported_so)
{
    for (auto const &c : every_program) {
        scratch_folder folder;
        write_file(folder.file("src"), source_bytes);
        auto const result =
            run(c.program,
                {.tracer = {"env", "LD_PRELOAD=" ERRNO_LESS_FFLUSH}, .input = c.typed, .directory = folder.path()});
        EXPECT_EQ(result.err, program_name(c.program) + ": write error\n") << c.program;
        EXPECT_EQ(result.status, c.status) << c.program;
    }
    // Nor the cause of an earlier call (a closed standard input, taken by the
    // null device, at the start).
    auto const result = run(FILECOPY, {.tracer = {"env", "LD_PRELOAD=" ERRNO_LESS_FFLUSH}});
    EXPECT_EQ(result.err, "filecopy: read error: Bad file descriptor\nfilecopy: write error\n");
    EXPECT_EQ(result.status, 1);
}

// The flush of the copy failing so: it could not be written, with no cause,
// and not that of an earlier call (the output found to exist).
TEST(filecopy_with_preloaded_libraries, an_output_whose_flush_fails_without_a_cause_is_reported_so)
{
    scratch_folder folder;
    write_file(folder.file("src"), source_bytes);
    write_file(folder.file("old"), "an older file\n");
    auto const result = run(FILECOPY, {.tracer = {"env", "LD_PRELOAD=" ERRNO_LESS_FFLUSH, "ERRNO_LESS_FFLUSH=files"},
                                       .input = "src old\n",
                                       .directory = folder.path()});
    EXPECT_EQ(result.out, prompts + "Can't write old.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 2);
}

// A prompt whose write fails, as on a file system that fails once, while
// later writes succeed: the write error named at the end is the prompt's,
// not that of whatever failed since.
TEST(standard_output, the_cause_of_a_lost_prompt_is_kept)
{
    struct {
        char const *program;
        std::string typed;
        char const *prompt;
        std::string err;
        int status;
    } const cases[] = {
        {NUMBERREPORT, "abc\n", "Enter a number", "numberreport: write error: Input/output error\n", 1},
        {FILECOPY, "nosuch dst\n", "Enter name of file",
         "filecopy: nosuch: No such file or directory\nfilecopy: write error: Input/output error\n", 1},
    };
    for (auto const &c : cases) {
        scratch_folder folder;
        auto const result = run_with_failing_call(
            c.program, {.input = c.typed, .directory = folder.path(), .output_path = folder.file("out")},
            folder.file("trace"), "write,writev", c.prompt, "EIO", c.status);
        ASSERT_TRUE(result) << c.program;
        EXPECT_EQ(diagnostic(result->err), diagnostic(c.err)) << c.program;
        EXPECT_EQ(result->status, c.status) << c.program;
    }
}

// A run of filecopy in which the first call of a kind whose line holds words
// fails, with each call of also, where not nullptr, failing every time.
struct targeted_fault {
    char const *name;
    std::string output; // named second: dst is new, old exists
    bool close_output;
    char const *call; // or calls, by commas: those traced
    char const *words;
    char const *error;
    char const *also;
    std::string out; // after the prompts; none where standard output is closed
    std::string err;
    int status;
};

// Runs filecopy with the fault. Only a file that could not be removed is
// left, empty.
void expect_reported(targeted_fault const &c)
{
    std::string const older = "an older file\n";
    scratch_folder folder;
    write_file(folder.file("src"), source_bytes);
    write_file(folder.file("old"), older);
    run_options const options{
        .input = "src " + c.output + "\n", .directory = folder.path(), .close_output = c.close_output};
    // The run without the fault wrote the output: made anew, or put back.
    auto const put_back = [&] {
        std::filesystem::remove(folder.file("dst"));
        write_file(folder.file("old"), older);
    };
    auto const result =
        run_with_failing_call(FILECOPY, options, folder.file("trace"), c.call, c.words, c.error, 0, c.also, put_back);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->out, c.close_output ? "" : prompts + c.out) << c.name;
    EXPECT_EQ(diagnostic(result->err), diagnostic(c.err)) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    EXPECT_EQ(std::filesystem::exists(folder.file("dst")), c.also != nullptr) << c.name;
    EXPECT_EQ(read_file(folder.file("old")), older) << c.name;
    EXPECT_TRUE(read_file(folder.file("src")) == source_bytes) << c.name;
}

// Failures that strace's realistic errors do not reach, made where they
// matter: filecopy's output stream that cannot be made (as when memory runs
// out: here the fcntl of glibc's fdopen fails) leaves no file behind, or
// says that it could not remove it.
TEST(filecopy_with_fallible_fdopen, an_output_stream_that_cannot_be_made_is_reported)
{
    targeted_fault const cases[] = {
        {"stream_not_made", "dst", false, "fcntl", "(flags O_WRONLY", "ENOMEM", nullptr,
         "Can't open dst for writing.\n", "filecopy: dst: Cannot allocate memory\n", 2},
        {"stream_not_made_nor_file_removed", "dst", false, "fcntl", "(flags O_WRONLY", "ENOMEM", "unlink",
         "Can't open dst for writing.\n",
         "filecopy: dst: Cannot allocate memory\nfilecopy: dst: cannot remove it again: Input/output error\n", 2},
        {"stream_not_made_over_an_existing_file", "old", false, "fcntl", "(flags O_WRONLY", "ENOMEM", nullptr,
         "Can't open old for writing.\n", "filecopy: old: Cannot allocate memory\n", 2},
    };
    for (auto const &c : cases)
        expect_reported(c);
}

// A source that cannot be made blocking again, or waited on, is not read:
// a read that does not wait would take a FIFO for empty.
TEST(filecopy, a_source_that_cannot_be_made_ready_is_reported)
{
    targeted_fault const cases[] = {
        {"mode_not_read", "dst", false, "fcntl", "O_NONBLOCK", "ENOMEM", nullptr, "Can't open src for reading.\n",
         "filecopy: src: Cannot allocate memory\n", 1},
        {"mode_not_set", "dst", false, "fcntl", "F_SETFL", "EINVAL", nullptr, "Can't open src for reading.\n",
         "filecopy: src: Invalid argument\n", 1},
        {"not_waited_on", "dst", false, "poll,ppoll", "", "ENOMEM", nullptr, "Can't open src for reading.\n",
         "filecopy: src: Cannot allocate memory\n", 1},
    };
    for (auto const &c : cases)
        expect_reported(c);
}

// The source's name swapped for the FIFO that held the names while the
// source is opened (its open held back by strace): the open does not wait
// for a writer, and the open file is told apart from standard input.
TEST(filecopy, a_source_swapped_for_the_fifo_of_the_names_is_refused_without_waiting)
{
    scratch_folder folder;
    std::string const names = folder.file("names");
    std::string const trace = folder.file("trace");
    auto const run_with_names = [&](std::vector<std::string> tracer, std::function<void()> const &meanwhile) {
        write_file(folder.file("src"), source_bytes);
        EXPECT_EQ(::mkfifo(names.c_str(), 0600), 0);
        fifo_peer writer(names, O_WRONLY, writing({{"src out\n"}}));
        std::thread other(meanwhile);
        auto const result =
            run(FILECOPY,
                {.tracer = std::move(tracer), .input_path = names, .directory = folder.path(), .time_limit = 20s});
        release_reader_of(names);
        release_reader_of(folder.file("src"));
        writer.join();
        other.join();
        fs::remove(names);
        return result;
    };
    auto const copied_run = run_with_names(under_strace(trace, "open,openat"), [] {});
    ASSERT_EQ(copied_run.status, 0) << copied_run.out << copied_run.err;
    fs::remove(folder.file("out"));
    auto const [call, occurrence] = first_occurrence(trace, "open,openat", "\"src\"");
    ASSERT_NE(occurrence, 0) << "no open of src in " << trace;

    auto const result = run_with_names(
        under_strace(trace, "open,openat", {call + ":delay_enter=3000000:when=" + std::to_string(occurrence)}), [&] {
            std::this_thread::sleep_for(1s);
            fs::rename(names, folder.file("src"));
        });
    EXPECT_FALSE(result.hung) << "it waited";
    EXPECT_EQ(result.out, prompts + "src is the standard input that holds the names.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(fs::exists(folder.file("out")));
}

// A closed standard stream that cannot be kept from the files (no
// descriptor left for the null device) stops the copy before any file is
// opened.
TEST(filecopy, a_closed_standard_stream_that_cannot_be_kept_from_the_files_is_reported)
{
    expect_reported({"null_device_not_opened", "dst", true, "open,openat", "\"/dev/null\"", "EMFILE", nullptr, "",
                     "filecopy: a closed standard stream cannot be kept from the files: Too many open files\n", 2});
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
