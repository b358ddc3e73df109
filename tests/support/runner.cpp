#include "runner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

[[noreturn]] void fail(char const *what) { throw std::system_error(errno, std::generic_category(), what); }

void check(int result, char const *what)
{
    if (result != 0) {
        errno = result;
        fail(what);
    }
}

struct pipe_pair {
    int read_end = -1;
    int write_end = -1;
    pipe_pair()
    {
        std::array<int, 2> fds{};
        if (pipe2(fds.data(), O_CLOEXEC) != 0)
            fail("pipe2");
        read_end = fds[0];
        write_end = fds[1];
    }
    ~pipe_pair()
    {
        close_read();
        close_write();
    }
    pipe_pair(pipe_pair const &) = delete;
    pipe_pair &operator=(pipe_pair const &) = delete;
    void close_read()
    {
        if (read_end >= 0)
            ::close(read_end);
        read_end = -1;
    }
    void close_write()
    {
        if (write_end >= 0)
            ::close(write_end);
        write_end = -1;
    }
};

struct spawn_setup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    spawn_setup()
    {
        check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
        check(posix_spawnattr_init(&attributes), "posix_spawnattr_init");
    }
    ~spawn_setup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    spawn_setup(spawn_setup const &) = delete;
    spawn_setup &operator=(spawn_setup const &) = delete;
};

// Where the programs under test are and what runs them: the flags of main.
struct target_options {
    std::string programs;                                 // empty: the programs built here
    bool windows = false;                                 // NAME.exe, run by Wine
    std::string c_library = "glibc";                      // glibc, musl, msvcrt or ucrt
    std::string c_library_release = C_LIBRARY_RELEASE;    // the program that says its release
    std::vector<std::string> wrapper;                     // in front of each program
    std::vector<std::string> buffering{"stdbuf", "-o%s"}; // sets the buffering of standard output
};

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
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string const flag = argv[i];
        auto const value = [&flag](std::string const &name) -> std::optional<std::string> {
            std::string const prefix = "--" + name + "=";
            if (flag.compare(0, prefix.size(), prefix) != 0)
                return std::nullopt;
            return flag.substr(prefix.size());
        };
        if (auto const v = value("programs")) {
            options.programs = *v;
        } else if (auto const v = value("system"); v && *v == "windows") {
            options.windows = true;
        } else if (auto const v = value("c-library")) {
            options.c_library = *v;
        } else if (auto const v = value("c-library-release")) {
            options.c_library_release = *v;
        } else if (auto const v = value("wrapper")) {
            options.wrapper.push_back(*v);
        } else if (auto const v = value("buffering")) {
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

} // namespace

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
        if (target().buffering.empty())
            throw std::invalid_argument("the buffering of these programs cannot be set from outside");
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

std::string const &testing_c_library() { return target().c_library; }

std::string const &testing_c_library_release()
{
    static std::string const release = [] {
        auto words = wrapper();
        words.push_back(target().c_library_release);
        auto const result = run_command(words);
        std::string line = result.out.substr(0, result.out.find_first_of("\r\n"));
        if (result.status != 0 || line.empty() || !result.err.empty())
            throw std::runtime_error(target().c_library_release + " said no release: status " +
                                     std::to_string(result.status) + ", output " + result.out + ", error " +
                                     result.err);
        if (line.substr(0, line.find(' ')) != target().c_library)
            throw std::runtime_error("the programs' C library is " + line + ", not " + target().c_library);
        return line;
    }();
    return release;
}

std::string text(std::string const &lines)
{
    if (!testing_windows_programs())
        return lines;
    std::string crlf;
    for (char c : lines) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

std::string diagnostic(std::string const &lines)
{
    // musl's words for the causes that differ from glibc's.
    static std::pair<std::string_view, std::string_view> const musl_causes[] = {
        {": Input/output error\n", ": I/O error\n"},
        {": Cannot allocate memory\n", ": Out of memory\n"},
        {": Too many open files\n", ": No file descriptors available\n"},
        {": Too many levels of symbolic links\n", ": Symbolic link loop\n"},
        {": Value too large for defined data type\n", ": Value too large for data type\n"},
    };
    std::string compared;
    std::istringstream split(lines);
    for (std::string line; std::getline(split, line);) {
        line += '\n';
        if (target().c_library == "musl") {
            for (auto const &[glibc, musl] : musl_causes)
                if (line.ends_with(glibc))
                    line.replace(line.size() - glibc.size(), glibc.size(), musl);
        } else if (testing_windows_programs()) {
            line.erase(line.size() - (line.ends_with("\r\n") ? 2 : 1));
            // A cause that says there was no error is none: kept, to differ.
            if (!line.ends_with(": No error"))
                line.erase(line.rfind(": ") + 1);
            line += '\n';
        }
        compared += line;
    }
    return compared;
}

std::string scanf_error(std::string const &program, std::string const &cause)
{
    return testing_windows_programs() ? text(program + ": read error\n") : program + ": read error: " + cause + "\n";
}

char const *address_pattern() { return testing_windows_programs() ? "[0-9a-f]{16}" : "0x[0-9a-f]+"; }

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
    // Now and then (about once in 1500 runs, seen alone and on a loaded
    // machine), Wine starts a program without its standard handles: it
    // writes nothing to either pipe and ends with status 1, that of its lost
    // output, having done nothing. None of the programs ends so with its
    // output and error pipes open: such a run, and only such a run, is run
    // again, twice at most, and said so (note_retry).
    bool const both_pipes =
        !options.close_output && options.output_path.empty() && !options.output_reader_gone && !options.close_error;
    bool const may_retry = testing_windows_programs() && both_pipes;
    std::string const before = may_retry ? state_of(options.directory) : "";
    auto result = run_command(command(program, options), options);
    for (int again = 0; again < 2 && may_retry && result.status == 1 && !result.hung && result.out.empty() &&
                        result.err.empty() && state_of(options.directory) == before;
         ++again) {
        note_retry(program_file(program) + " wrote nothing and ended with status 1 under Wine");
        result = run_command(command(program, options), options);
    }
    return result;
}

run_result run_command(std::vector<std::string> words, run_options const &options)
{
    // A child that stops reading must not kill the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);

    pipe_pair input;
    pipe_pair output;
    pipe_pair error;
    spawn_setup setup;
    auto *actions = &setup.actions;

    if (!options.input_path.empty())
        check(posix_spawn_file_actions_addopen(actions, 0, options.input_path.c_str(), O_RDONLY, 0), "addopen");
    else if (options.input)
        check(posix_spawn_file_actions_adddup2(actions, input.read_end, 0), "adddup2");
    else
        check(posix_spawn_file_actions_addclose(actions, 0), "addclose");
    if (options.nonblocking_input) {
        // All of it is there before the child starts, and nothing more comes.
        ::fcntl(input.read_end, F_SETFL, O_NONBLOCK);
        if (options.input && ::write(input.write_end, options.input->data(), options.input->size()) !=
                                 static_cast<ssize_t>(options.input->size()))
            fail("write");
    }
    if (options.close_output)
        check(posix_spawn_file_actions_addclose(actions, 1), "addclose");
    else if (!options.output_path.empty())
        check(posix_spawn_file_actions_addopen(actions, 1, options.output_path.c_str(),
                                               O_WRONLY | O_CREAT | (options.append_output ? O_APPEND : O_TRUNC), 0644),
              "addopen");
    else
        check(posix_spawn_file_actions_adddup2(actions, output.write_end, 1), "adddup2");
    if (options.close_error)
        check(posix_spawn_file_actions_addclose(actions, 2), "addclose");
    else
        check(posix_spawn_file_actions_adddup2(actions, error.write_end, 2), "adddup2");
    if (!options.directory.empty())
        check(posix_spawn_file_actions_addchdir_np(actions, options.directory.c_str()), "addchdir");

    // The child gets the default action for SIGPIPE and no blocked signals.
    sigset_t signals;
    sigemptyset(&signals);
    check(posix_spawnattr_setsigmask(&setup.attributes, &signals), "setsigmask");
    sigaddset(&signals, SIGPIPE);
    check(posix_spawnattr_setsigdefault(&setup.attributes, &signals), "setsigdefault");
    check(posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK), "setflags");

    std::vector<char *> argv;
    for (auto &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child;
    check(posix_spawnp(&child, argv[0], actions, &setup.attributes, argv.data(), environ), "posix_spawnp");
    input.close_read();
    output.close_write();
    error.close_write();
    if (!options.input || !options.input_path.empty())
        input.close_write();
    if (options.close_output || !options.output_path.empty() || options.output_reader_gone)
        output.close_read();
    if (options.close_error)
        error.close_read();

    // Feed standard input while draining both outputs, so that no amount of
    // data can leave the child and the test waiting on each other.
    std::string const &bytes = options.input ? *options.input : std::string();
    std::size_t written = 0;
    bool input_done = input.write_end < 0 || options.nonblocking_input;
    auto const end_input = [&] {
        input_done = true;
        if (!options.nonblocking_input)
            input.close_write();
    };
    if (input.write_end >= 0) {
        ::fcntl(input.write_end, F_SETFL, O_NONBLOCK);
        if (bytes.empty())
            end_input();
    }
    // A child that hangs is killed, so that a fault fails the test instead of stalling it.
    auto const deadline = std::chrono::steady_clock::now() + options.time_limit;
    bool killed = false;
    run_result result{{}, {}, -1};
    std::array<char, 65536> buffer;
    for (;;) {
        std::array<pollfd, 3> fds{{{input_done ? -1 : input.write_end, POLLOUT, 0},
                                   {output.read_end, POLLIN, 0},
                                   {error.read_end, POLLIN, 0}}};
        if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0)
            break;
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && !killed) {
            ::kill(child, SIGKILL);
            killed = true;
            result.hung = true;
        }
        // Once the child is killed, what it started may still hold its pipes
        // (Wine's device services, for one): a little more output, then no
        // more waiting.
        if (killed && left.count() <= -2000)
            break;
        if (::poll(fds.data(), fds.size(), killed ? 100 : static_cast<int>(left.count()) + 1) < 0) {
            if (errno == EINTR)
                continue;
            fail("poll");
        }
        if (fds[0].revents != 0) {
            ssize_t n = ::write(input.write_end, bytes.data() + written, bytes.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if ((n < 0 && errno != EAGAIN) || written == bytes.size())
                end_input();
        }
        std::array<std::pair<pipe_pair *, std::string *>, 2> readers{{{&output, &result.out}, {&error, &result.err}}};
        for (std::size_t i = 0; i < readers.size(); ++i) {
            if (fds[i + 1].revents == 0)
                continue;
            ssize_t n = ::read(readers[i].first->read_end, buffer.data(), buffer.size());
            if (n > 0)
                readers[i].second->append(buffer.data(), static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                readers[i].first->close_read();
        }
    }

    input.close_write();
    int status;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

scratch_folder::scratch_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "progtest.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("mkdtemp");
    path_ = pattern;
}

scratch_folder::~scratch_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(std::string const &path, std::string const &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

void release_reader_of(std::string const &fifo)
{
    int const fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!take_target_flags(argc, argv)) {
        std::fprintf(stderr,
                     "usage: %s [GoogleTest flags] [--programs=DIR] [--system=windows] [--wrapper=WORD]... "
                     "[--buffering=WORD]...\n",
                     argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
