// The programs at a real terminal: a pseudo-terminal that the test types into
// and reads the screen of, as a person would. A Windows program meets a
// console there, which Wine draws on the terminal. And the same through
// pipes, as a script would.
#include "messages.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The words of a command as execvp takes them; they must outlive it.
std::vector<char *> argv_of(std::vector<std::string> &words)
{
    std::vector<char *> argv;
    for (auto &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

class terminal {
public:
    terminal(char const *program, std::string const &directory = "/")
    {
        auto words = command(program);
        auto argv = argv_of(words);
        // Wine's console takes the keys as they come, and draws every
        // character itself.
        termios raw{};
        cfmakeraw(&raw);
        child_ = forkpty(&screen_fd_, nullptr, testing_windows_programs() ? &raw : nullptr, nullptr);
        if (child_ == 0) {
            if (::chdir(directory.c_str()) == 0)
                ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        if (child_ < 0)
            throw std::system_error(errno, std::generic_category(), "forkpty");
    }

    ~terminal()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        ::close(screen_fd_);
    }

    terminal(terminal const &) = delete;
    terminal &operator=(terminal const &) = delete;

    // A newline is the Enter key, which a console takes as a carriage return.
    // A newline is the Enter key, which a console takes as a carriage return.
    void type(std::string keys)
    {
        if (testing_windows_programs())
            for (char &key : keys)
                if (key == '\n')
                    key = '\r';
        ASSERT_EQ(::write(screen_fd_, keys.data(), keys.size()), keys.size());
    }

    // Everything shown on the screen so far, once it ends with text or the
    // time is up. Wine's console shows what is typed only once the program
    // reads it, which may take many seconds on a busy machine.
    std::string const &screen_once_it_ends_with(std::string const &text, std::chrono::milliseconds limit = 30s)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!ends_with(text)) {
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(static_cast<int>(left.count())))
                break;
        }
        return screen_;
    }

    // Everything shown on the screen once nothing more has arrived for a while.
    std::string const &screen_when_quiet(std::chrono::milliseconds quiet = 300ms)
    {
        while (read_some(static_cast<int>(quiet.count()))) {
        }
        return screen_;
    }

    // The exit status, or -1 when the program has not ended in time.
    int exit_status(std::chrono::milliseconds limit = 10s)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        int status;
        while (::waitpid(child_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            read_some(10);
        }
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    bool ends_with(std::string const &text) const
    {
        return screen_.size() >= text.size() && screen_.compare(screen_.size() - text.size(), text.size(), text) == 0;
    }

    bool read_some(int milliseconds)
    {
        pollfd fd{screen_fd_, POLLIN, 0};
        if (::poll(&fd, 1, milliseconds) <= 0)
            return false;
        char buffer[4096];
        ssize_t const n = ::read(screen_fd_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        drawn_.append(buffer, static_cast<std::size_t>(n));
        screen_ = testing_windows_programs() ? as_text(drawn_) : drawn_;
        return true;
    }

    // The text that Wine's console draws: without showing and hiding the
    // cursor or clearing the rest of a line, a space where it moves the
    // cursor on, and a line end as a terminal shows one.
    static std::string as_text(std::string const &drawn)
    {
        static std::regex const sequence("\x1b\\[(\\?25[lh]|K|([0-9]+)C)");
        std::string text;
        auto last = drawn.cbegin();
        for (std::sregex_iterator it(drawn.begin(), drawn.end(), sequence), end; it != end; ++it) {
            text.append(last, (*it)[0].first);
            if ((*it)[2].matched)
                text.append(std::stoul((*it)[2].str()), ' ');
            last = (*it)[0].second;
        }
        text.append(last, drawn.cend());
        for (std::size_t at; (at = text.find("\r\r\n")) != std::string::npos;)
            text.erase(at, 1);
        return text;
    }

    int screen_fd_ = -1;
    pid_t child_ = -1;
    std::string drawn_;
    std::string screen_;
};

// The terminal shows "\r\n" for every newline, both for what is typed (its
// echo) and for what a program writes.
TEST(at_a_terminal, numberreport_prompts_before_it_waits_and_reports_after_the_line)
{
    terminal session(NUMBERREPORT);
    std::string const prompt = std::string(number_prompt) + "\r\n";
    ASSERT_EQ(session.screen_once_it_ends_with(prompt), prompt);
    session.type("90.84\n");
    std::string const report = "\r\nYour number is 90.84\r\nHalf of it is 45.42\r\nSquare it to get 8251.91\r\n"
                               "Cube it to get 749603.00\r\n";
    EXPECT_EQ(session.screen_once_it_ends_with(report), prompt + "90.84\r\n" + report);
    EXPECT_EQ(session.exit_status(), 0);
}

TEST(at_a_terminal, filecopy_prompts_for_each_name_before_it_waits)
{
    scratch_folder folder;
    write_file(folder.file("notes"), "a line\n");
    terminal session(FILECOPY, folder.path());

    std::string expected = source_prompt;
    ASSERT_EQ(session.screen_once_it_ends_with(expected), expected);
    session.type("notes\n");
    expected += std::string("notes\r\n") + output_prompt;
    ASSERT_EQ(session.screen_once_it_ends_with(expected), expected);
    session.type("copy\n");
    expected += std::string("copy\r\n") + copied_line + "\r\n";
    EXPECT_EQ(session.screen_once_it_ends_with(expected), expected);
    EXPECT_EQ(session.exit_status(), 0);
    EXPECT_EQ(read_file(folder.file("copy")), "a line\n");
}

// A program driven through pipes, as a script drives it: it answers each
// prompt once it has seen it. Standard output is then no terminal, and the
// C library gives it a full buffer.
class script {
public:
    script(char const *program, std::string const &directory)
    {
        auto words = command(program);
        auto argv = argv_of(words);
        int keys[2];
        int shown[2];
        if (::pipe(keys) != 0 || ::pipe(shown) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
        child_ = ::fork();
        if (child_ == 0) {
            if (::dup2(keys[0], 0) == 0 && ::dup2(shown[1], 1) == 1 && ::chdir(directory.c_str()) == 0) {
                for (int fd : {keys[0], keys[1], shown[0], shown[1]})
                    ::close(fd);
                ::execvp(argv[0], argv.data());
            }
            ::_exit(127);
        }
        ::close(keys[0]);
        ::close(shown[1]);
        keys_fd_ = keys[1];
        shown_fd_ = shown[0];
        if (child_ < 0)
            throw std::system_error(errno, std::generic_category(), "fork");
    }

    ~script()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        ::close(keys_fd_);
        ::close(shown_fd_);
    }

    script(script const &) = delete;
    script &operator=(script const &) = delete;

    void type(std::string const &keys) { ASSERT_EQ(::write(keys_fd_, keys.data(), keys.size()), keys.size()); }

    // What the program wrote so far, once it ends with text or the time is
    // up.
    std::string const &output_once_it_ends_with(std::string const &text, std::chrono::milliseconds limit = 30s)
    {
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (!output_.ends_with(text)) {
            auto const left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{shown_fd_, POLLIN, 0};
            char buffer[4096];
            ssize_t n = 0;
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0 ||
                (n = ::read(shown_fd_, buffer, sizeof buffer)) <= 0)
                break;
            output_.append(buffer, static_cast<std::size_t>(n));
        }
        return output_;
    }

    int exit_status()
    {
        int status;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t child_ = -1;
    int keys_fd_ = -1;
    int shown_fd_ = -1;
    std::string output_;
};

// Not every C library flushes standard output when standard input is read:
// a prompt left in its buffer would never be seen, and the script would
// wait for it for ever.
TEST(through_pipes, numberreport_prompts_before_it_waits)
{
    script session(NUMBERREPORT, "/");
    std::string expected = text(std::string(number_prompt) + "\n");
    ASSERT_EQ(session.output_once_it_ends_with(expected), expected);
    session.type("90.84\n");
    expected += text("\nYour number is 90.84\nHalf of it is 45.42\nSquare it to get 8251.91\n"
                     "Cube it to get 749603.00\n");
    EXPECT_EQ(session.output_once_it_ends_with(expected), expected);
    EXPECT_EQ(session.exit_status(), 0);
}

TEST(through_pipes, filecopy_prompts_for_each_name_before_it_waits)
{
    scratch_folder folder;
    write_file(folder.file("notes"), "a line\n");
    script session(FILECOPY, folder.path());

    std::string expected = source_prompt;
    ASSERT_EQ(session.output_once_it_ends_with(expected), expected);
    session.type("notes\n");
    expected += output_prompt;
    ASSERT_EQ(session.output_once_it_ends_with(expected), expected);
    session.type("copy\n");
    expected += text(std::string(copied_line) + "\n");
    EXPECT_EQ(session.output_once_it_ends_with(expected), expected);
    EXPECT_EQ(session.exit_status(), 0);
    EXPECT_EQ(read_file(folder.file("copy")), "a line\n");
}

TEST(at_a_terminal, charecho_writes_each_line_back_once_it_is_ended)
{
    terminal session(CHARECHO);
    session.type("hel");
    // Only the terminal's echo: the line is not handed over before it ends.
    EXPECT_EQ(session.screen_once_it_ends_with("hel"), "hel");
    EXPECT_EQ(session.screen_when_quiet(), "hel");
    session.type("lo\n");
    EXPECT_EQ(session.screen_once_it_ends_with("hello\r\nhello\r\n"), "hello\r\nhello\r\n");
    session.type("second line\n");
    EXPECT_EQ(session.screen_once_it_ends_with("second line\r\nsecond line\r\n"),
              "hello\r\nhello\r\nsecond line\r\nsecond line\r\n");
}

// Control-D at the start of a line; at a Windows console, control-Z and Enter.
TEST(at_a_terminal, charecho_ends_at_the_end_of_input_key)
{
    terminal session(CHARECHO);
    session.type("last\n");
    session.screen_once_it_ends_with("last\r\nlast\r\n");
    session.type(testing_windows_programs() ? "\x1a\n" : "\x04");
    EXPECT_EQ(session.exit_status(), 0);
}

} // namespace
