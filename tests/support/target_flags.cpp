// The runner's flags, and what follows from them: the file of a program
// under test, the words that run it, its C library and the release of it.
#include "target_flags.h"
#include "runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Keeps the command line in a single options object, which main fills before RUN_ALL_TESTS and
// which is read when a test runs a program or asks about its platform. A run's words are built in
// a fixed order: tracer, wrapper, buffering words, program file, arguments. TEST_WRAPPER is read
// from the environment at the time of the call. The kind of run and the C library's release are
// worked out at the first call and then kept, so neither may be asked for before the flags are
// taken.
target_options &target()
{
    static target_options options;
    return options;
}

// Takes the runner's flags out of argv; false on a flag that it does not know.
bool take_target_flags(int &argc, char **argv)
{
    auto &options = target();
    bool buffering_given = false;
    // Arguments not taken are moved down behind argv[0]: of "t --programs=d --foo", "--foo" ends
    // up as argv[1] and argc as 2, which makes the result false.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string const flag = argv[i];
        auto const value = [&flag](std::string const &name) -> std::optional<std::string> {
            // The "=" is part of the match, so "--c-library-release=x" is not mistaken for
            // "--c-library" and the order of the branches does not matter.
            std::string const prefix = "--" + name + "=";
            if (flag.compare(0, prefix.size(), prefix) != 0)
                return std::nullopt;
            return flag.substr(prefix.size());
        };
        if (auto const v = value("programs")) {
            options.programs = *v;
        } else if (auto const v = value("system"); v && *v == "windows") {
            // A system other than windows fails the condition above and falls through to the
            // unknown flags.
            options.windows = true;
        } else if (auto const v = value("c-library")) {
            options.c_library = *v;
        } else if (auto const v = value("c-library-release")) {
            options.c_library_release = *v;
        } else if (auto const v = value("wrapper")) {
            options.wrapper.push_back(*v);
        } else if (auto const v = value("time-limit");
                   v && !v->empty() && v->find_first_not_of("0123456789") == std::string::npos) {
            options.time_limit = std::chrono::seconds(std::stoi(*v));
        } else if (auto const v = value("buffering")) {
            // The first --buffering drops the default stdbuf words; later ones add to it, so two
            // flags give two words.
            if (!buffering_given)
                options.buffering.clear();
            buffering_given = true;
            options.buffering.push_back(*v);
        } else {
            argv[kept++] = argv[i];
        }
    }
    // No stdbuf reaches a Windows C runtime or a static program.
    if ((options.windows || options.c_library == "musl") && !buffering_given)
        options.buffering.clear();
    bool const all_taken = kept == 1;
    argc = kept;
    return all_taken;
}

std::vector<std::string> split_words(char const *words)
{
    std::istringstream split(words);
    return {std::istream_iterator<std::string>(split), std::istream_iterator<std::string>()};
}

std::string program_name(std::string const &program) { return std::filesystem::path(program).filename().string(); }

std::string program_file(std::string const &program)
{
    auto const &options = target();
    if (options.programs.empty())
        return program;
    // The folder of program is dropped: "build/copy" with --programs=out becomes "out/copy", or
    // "out/copy.exe" for Windows.
    auto const name = program_name(program) + (options.windows ? ".exe" : "");
    return (std::filesystem::path(options.programs) / name).string();
}

std::vector<std::string> wrapper()
{
    std::vector<std::string> words;
    if (char const *checker = std::getenv("TEST_WRAPPER"))
        words = split_words(checker);
    words.insert(words.end(), target().wrapper.begin(), target().wrapper.end());
    return words;
}

std::vector<std::string> command(std::string const &program, run_options const &options)
{
    std::vector<std::string> words = options.tracer;
    auto const in_front = wrapper();
    words.insert(words.end(), in_front.begin(), in_front.end());
    if (!options.output_buffering.empty()) {
        // Running with the default buffering instead would let a test pass or fail for the wrong
        // reason.
        if (target().buffering.empty())
            throw std::invalid_argument("the buffering of these programs cannot be set from outside");
        // Each word is a copy, so the stored "-o%s" stays whole for the next run; with "L" this
        // one becomes "-oL".
        for (std::string word : target().buffering) {
            if (auto const at = word.find("%s"); at != std::string::npos)
                word.replace(at, 2, options.output_buffering);
            words.push_back(word);
        }
    }
    words.push_back(program_file(program));
    words.insert(words.end(), options.args.begin(), options.args.end());
    return words;
}

bool testing_windows_programs() { return target().windows; }

std::chrono::seconds target_time_limit()
{
    // This comes before --time-limit, and a variable set but empty counts as wrapped too.
    if (std::getenv("TEST_WRAPPER") != nullptr)
        return std::chrono::seconds(WRAPPED_TIME_LIMIT);
    return target().time_limit.value_or(std::chrono::seconds(NATIVE_TIME_LIMIT));
}

std::string const &target_runs_kind()
{
    // Windows is asked before the wrapper, since Wine is itself given as a wrapper and would
    // otherwise be called "qemu".
    static std::string const kind = std::getenv("TEST_WRAPPER") != nullptr ? "wrapped"
                                    : target().windows                     ? "wine"
                                    : !target().wrapper.empty()            ? "qemu"
                                                                           : "native";
    return kind;
}

std::string const &testing_c_library() { return target().c_library; }

std::string const &testing_c_library_release()
{
    // When this throws, nothing is kept and the next call runs the program again.
    static std::string const release = [] {
        auto words = wrapper();
        words.push_back(target().c_library_release);
        auto const result = run_command(words);
        // Cutting at CR or LF makes "ucrt 12\r\n" into "ucrt 12".
        std::string line = result.out.substr(0, result.out.find_first_of("\r\n"));
        if (result.status != 0 || line.empty() || !result.err.empty())
            throw std::runtime_error(target().c_library_release + " said no release: status " +
                                     std::to_string(result.status) + ", output " + result.out + ", error " +
                                     result.err);
        // The first word alone is compared, "glibc" of "glibc 2.36".
        if (line.substr(0, line.find(' ')) != target().c_library)
            throw std::runtime_error("the programs' C library is " + line + ", not " + target().c_library);
        return line;
    }();
    return release;
}

int main(int argc, char **argv)
{
    // GoogleTest takes its own flags out first; left in, they would count as unknown below.
    testing::InitGoogleTest(&argc, argv);
    if (!take_target_flags(argc, argv)) {
        std::fprintf(stderr,
                     "usage: %s [GoogleTest flags] [--programs=DIR] [--system=windows] [--c-library=NAME] "
                     "[--c-library-release=FILE] [--wrapper=WORD]... [--buffering=WORD]... [--time-limit=SECONDS]\n",
                     argv[0]);
        return 2;
    }
    show_runs_of_failed_tests();
    return RUN_ALL_TESTS();
}
