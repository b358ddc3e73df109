// The harnesses of the Windows tests, run under Wine: a command line run by
// Windows' own shell, Windows' names of the Linux files, a serial port that
// is a pseudo-terminal here, and the writes of a copy, as strace counts
// them. The cases are windows_test.cpp's.
#pragma once

#include "copying.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

// A command line run by Windows' own shell, which opens the files that it
// redirects to, in folder. On a loaded machine Wine's CreateProcess now and
// then fails, and cmd then says that it cannot recognize the program, with
// status 9009; or Wine dies as it starts cmd or the program, with status 1,
// nothing on standard output and its own error lines alone on standard
// error (only_wine_errors). Either way the program never ran, so the line
// is run again, a few times at most.
inline run_result run_in_cmd(std::string const &line, std::string const &folder, std::chrono::seconds limit = 60s)
{
    auto words = wrapper();
    words.insert(words.end(), {"cmd", "/c", line});
    auto const not_started = [](run_result const &result) {
        return (result.status == (9009 & 0xff) && result.err.find("Can't recognize") != std::string::npos) ||
               (result.status == 1 && result.out.empty() && !result.err.empty() && only_wine_errors(result.err));
    };
    run_options const options{.input = "", .directory = folder, .time_limit = limit};
    auto result = run_command(words, options);
    for (int retries = 2; retries > 0 && not_started(result); --retries) {
        note_retry("cmd could not start the program: " + result.err);
        result = run_command(words, options);
    }
    return result;
}

// Wine maps the Linux file system to drive Z:.
inline std::string windows_path(std::string const &linux_path)
{
    std::string path = "Z:" + linux_path;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

inline std::string program(char const *name) { return windows_path(program_file(name)); }

// A serial port that is a pseudo-terminal here, and a COM port of the Wine
// session (one for each test, which may run at the same time); raw, so that
// the terminal changes no byte either.
// A serial port of the Wine session's, which the tests of both Windows
// targets share: each target's tests have ports of their own (among COM1 to
// COM9, the names that need no prefix), or the one would take over the
// other's port while it is in use.
class serial_port {
public:
    explicit serial_port(int number) : name_("COM" + std::to_string(number - (testing_c_library() == "ucrt" ? 2 : 0)))
    {
        termios raw{};
        cfmakeraw(&raw);
        if (::openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        std::string prefix;
        for (auto const &word : wrapper())
            if (word.rfind("WINEPREFIX=", 0) == 0)
                prefix = word.substr(11);
        std::string lower = name_;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        link_ = prefix + "/dosdevices/" + lower;
        std::filesystem::remove(link_);
        std::filesystem::create_symlink(::ttyname(slave_), link_);
    }
    ~serial_port()
    {
        std::filesystem::remove(link_);
        ::close(master_);
        ::close(slave_);
    }
    serial_port(serial_port const &) = delete;

    std::string const &name() const { return name_; }

    serial_port &operator=(serial_port const &) = delete;

    // What arrives at the far end, once count bytes have or the time is up.
    std::string received(std::size_t count, std::chrono::seconds limit = 20s)
    {
        std::string bytes;
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, 100) == 1) {
                char buffer[4096];
                ssize_t const n = ::read(master_, buffer, sizeof buffer);
                if (n > 0)
                    bytes.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return bytes;
    }

    // Sends bytes as fast as the far end takes them, until the time is up;
    // how many went.
    std::size_t send(std::string const &bytes, std::chrono::seconds limit = 20s)
    {
        std::size_t sent = 0;
        auto const deadline = std::chrono::steady_clock::now() + limit;
        while (sent < bytes.size() && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{master_, POLLOUT, 0};
            if (::poll(&fd, 1, 100) == 1) {
                ssize_t const n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
                if (n > 0)
                    sent += static_cast<std::size_t>(n);
            }
        }
        return sent;
    }

private:
    std::string name_;
    int master_ = -1;
    int slave_ = -1;
    std::string link_;
};

// The writes of charecho, copying data into the Linux file output, as
// strace counts them (Wine writes a Windows file through the Linux file
// behind it). A call that another thread interrupts ends on a later line.
// Not with --seccomp-bpf: its filter would stay with any process of the
// Wine session started meanwhile, and fail its calls once strace has gone.
struct writes {
    long count = 0;
    long bytes = 0;
};
inline writes writes_of_charecho(std::string const &data, std::string const &output, std::string const &trace)
{
    auto const result = run(CHARECHO, {.tracer = {"strace", "-f", "-qq", "-y", "-s", "0", "-e",
                                                  "trace=write,pwrite64,writev,pwritev", "-o", trace},
                                       .input_path = data,
                                       .output_path = output});
    EXPECT_EQ(result.status, 0) << output << ": " << result.err;
    std::regex const call(R"re(^(\d+) +p?writev?(64)?\(\d+<([^>]*)>,.*(<unfinished \.\.\.>|= (\d+))$)re");
    std::regex const resumed(R"re(^(\d+) +<\.\.\. p?writev?(64)? resumed>.* = (\d+)$)re");
    writes found;
    std::set<std::string> unfinished;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, call) && m[3] == output) {
            ++found.count;
            if (m[5].matched)
                found.bytes += std::stol(m[5]);
            else
                unfinished.insert(m[1]);
        } else if (std::regex_match(line, m, resumed) && unfinished.erase(m[1]) != 0) {
            found.bytes += std::stol(m[3]);
        }
    }
    return found;
}
