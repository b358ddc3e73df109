// The machinery of the fault injection (strace's): the calls of a run that
// can fail in real life, the words that make one of them fail, where it
// first comes, a program's run with it failing, and what the tables of the
// runs share.
#pragma once

#include "copying.h"
#include "fifo_peer.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What fails in real life, and how.
inline std::map<std::string, std::vector<std::string>> const realistic_errors = {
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
inline std::string comparable(std::string const &out)
{
    static std::regex const address(address_pattern());
    return std::regex_replace(out, address, "<address>");
}

inline std::string const source_bytes = [] {
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    return bytes;
}();

struct fault {
    std::string call;
    int occurrence; // counted from the start of the process, as strace counts
    std::string error;
};

inline std::string describe(fault const &f)
{
    return f.call + ":error=" + f.error + ":when=" + std::to_string(f.occurrence);
}

// Whether a program of this machine's kind starts with no dynamic loader.
inline bool is_static_program(std::string const &path)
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
inline std::vector<fault> faults_of(std::string const &trace_path, bool every_call)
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

// The words that run a program under strace: calls traced into trace, and
// each of injections, call:error=ERROR[:when=N], made to fail.
inline std::vector<std::string> under_strace(std::string const &trace, std::string const &calls,
                                             std::vector<std::string> const &injections = {})
{
    std::vector<std::string> words{"strace", "-qq", "-o", trace, "-e", "trace=" + calls};
    for (auto const &injection : injections)
        words.insert(words.end(), {"-e", "inject=" + injection});
    return words;
}

// Which call of the kinds named, by commas, and which of its kind, counted as
// strace counts them, is the first whose line in a trace holds words; 0
// where none does.
inline std::pair<std::string, int> first_occurrence(std::string const &trace_path, std::string const &calls,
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
inline std::optional<run_result> run_with_failing_call(std::string const &program, run_options options,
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
