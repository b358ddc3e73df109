// Starts a program as a child process, with the standard streams that a
// run asks for, and collects what it did (runner.h).
#include "runner.h"

#include <array>
#include <cerrno>
#include <chrono>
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

std::string words_as_typed(std::vector<std::string> const &words)
{
    std::string typed;
    for (auto const &word : words)
        typed += (typed.empty() ? "" : " ") + word;
    return typed;
}

// A run's standard input, as a report of it names it: its file, or its
// first bytes.
std::string input_as_given(run_options const &options)
{
    constexpr std::size_t shown = 200;
    if (!options.input_path.empty())
        return "from " + options.input_path;
    if (!options.input)
        return "closed";
    std::string shown_bytes;
    for (char const c : options.input->substr(0, shown))
        shown_bytes += c == '\n' ? std::string("\\n") : std::string(1, c);
    return "\"" + shown_bytes + (options.input->size() > shown ? "\"…" : "\"") + " (" +
           std::to_string(options.input->size()) + " bytes)";
}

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

} // namespace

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
    // The child gets the standard streams alone: a descriptor that the test
    // program inherited from what started it (CTest, a CI's shell) is
    // closed, so that each run starts with descriptor 3 free, as a user's
    // would.
    check(posix_spawn_file_actions_addclosefrom_np(actions, 3), "addclosefrom");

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
    auto const limit = options.time_limit.value_or(target_time_limit());
    auto const started = std::chrono::steady_clock::now();
    auto const deadline = started + limit;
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
            if (readers[i].second->size() > kept_output_limit && !killed) {
                ::kill(child, SIGKILL);
                killed = true;
                result.runaway = true;
                readers[i].second->resize(kept_output_limit);
            }
        }
        // A runaway child's output is read no further.
        for (auto const &[pipe, kept] : readers)
            if (result.runaway && kept->size() >= kept_output_limit)
                pipe->close_read();
    }

    input.close_write();
    int status;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            fail("waitpid");
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (result.hung)
        ADD_FAILURE() << "hung: " << words_as_typed(words) << ", killed after " << limit.count() << " s (the limit"
                      << (options.time_limit ? " of this run" : " of a " + target_runs_kind() + " run")
                      << "), standard input " << input_as_given(options);
    note_run(words, result, !options.time_limit);
    return result;
}
