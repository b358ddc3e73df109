// The runs of the running test, shown once it has failed: the words that
// ran each program and how it ended, and what it wrote on standard error
// (where Wine and the C library say what went wrong before the program
// could), so that a failure seen once in a log can be explained.
#include "runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The last runs are enough to tell a failure: a generated input's test
// makes thousands.
constexpr std::size_t runs_kept = 20;
constexpr std::size_t error_bytes_shown = 2000;

struct run_log {
    std::mutex lock;
    std::deque<std::string> runs;
    double slowest = -1; // of the test's runs under the target's limit, the slowest's seconds
};

run_log &kept_runs()
{
    static run_log kept;
    return kept;
}

std::string quoted(std::string const &word)
{
    if (!word.empty() && word.find_first_of(" \t\n'\"\\$`*?;&|<>()") == std::string::npos)
        return word;
    std::string quoted = "'";
    for (char const c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Of a test that passed, its slowest run under the target's limit, as a
// line of the file that RUNNER_TIME_LOG names: "KIND SECONDS SUITE.TEST",
// appended in one write, so that test programs that run side by side do
// not mix their lines.
void note_time(testing::TestInfo const &test)
{
    char const *log = std::getenv("RUNNER_TIME_LOG");
    double const seconds = kept_runs().slowest;
    if (log == nullptr || seconds < 0)
        return;
    char line[512];
    int const length = std::snprintf(line, sizeof line, "%s %.3f %s.%s\n", target_runs_kind().c_str(), seconds,
                                     test.test_suite_name(), test.name());
    int const file = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0 || length <= 0 || static_cast<std::size_t>(length) >= sizeof line ||
        ::write(file, line, static_cast<std::size_t>(length)) != length)
        std::fprintf(stderr, "runner: cannot add to RUNNER_TIME_LOG %s: %s\n", log, std::strerror(errno));
    if (file >= 0)
        ::close(file);
}

class runs_of_failed_tests : public testing::EmptyTestEventListener {
    void OnTestStart(testing::TestInfo const &) override
    {
        std::lock_guard<std::mutex> guard(kept_runs().lock);
        kept_runs().runs.clear();
        kept_runs().slowest = -1;
    }
    void OnTestEnd(testing::TestInfo const &test) override
    {
        if (test.result()->Passed())
            note_time(test);
        if (!test.result()->Failed())
            return;
        std::lock_guard<std::mutex> guard(kept_runs().lock);
        std::printf("runner: the last %zu runs of %s.%s:\n", kept_runs().runs.size(), test.test_suite_name(),
                    test.name());
        for (auto const &run : kept_runs().runs)
            std::printf("%s", run.c_str());
        std::fflush(stdout);
    }
};

} // namespace

void note_run(std::vector<std::string> const &words, run_result const &result, bool target_limit)
{
    if (target_limit) {
        std::lock_guard<std::mutex> guard(kept_runs().lock);
        kept_runs().slowest = std::max(kept_runs().slowest, result.seconds);
    }
    std::string line = "runner: ran";
    for (auto const &word : words)
        line += " " + quoted(word);
    line += ": status " + std::to_string(result.status) + (result.hung ? ", hung" : "") +
            (result.runaway ? ", killed for its runaway output" : "") + ", " + std::to_string(result.out.size()) +
            " bytes out, " + std::to_string(result.err.size()) + " bytes error";
    if (!result.err.empty())
        line += ":\n" + result.err.substr(0, error_bytes_shown) + (result.err.size() > error_bytes_shown ? "[…]" : "");
    if (line.back() != '\n')
        line += "\n";
    std::lock_guard<std::mutex> guard(kept_runs().lock);
    kept_runs().runs.push_back(std::move(line));
    if (kept_runs().runs.size() > runs_kept)
        kept_runs().runs.pop_front();
}

void show_runs_of_failed_tests() { testing::UnitTest::GetInstance()->listeners().Append(new runs_of_failed_tests); }
