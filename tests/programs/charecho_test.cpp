#include "copying.h"
#include "runner.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace std::chrono_literals;

namespace {

struct echo_case {
    char const *name;
    std::string input;
};

void PrintTo(echo_case const &c, std::ostream *os) { *os << c.name; }

class charecho_copies : public testing::TestWithParam<echo_case> {};

TEST_P(charecho_copies, its_input_unchanged)
{
    auto const result = run(CHARECHO, {.input = GetParam().input});
    EXPECT_TRUE(result.out == GetParam().input)
        << "output differs from input, " << result.out.size() << " bytes against " << GetParam().input.size();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(charecho, charecho_copies,
                         testing::Values(echo_case{"empty", ""}, echo_case{"one_line", "hello, world\n"},
                                         echo_case{"no_final_newline", "first\nlast"},
                                         echo_case{"byte_255_does_not_end_it", std::string{'a', '\xff', 'b', '\xff'}},
                                         echo_case{"byte_0_does_not_end_it", std::string{'a', '\0', 'b', '\0'}},
                                         echo_case{"every_byte_value", every_byte_value()},
                                         echo_case{"line_ends_and_control_z", line_ends_and_control_z},
                                         echo_case{"three_megabytes", random_bytes()}),
                         [](auto const &info) { return std::string(info.param.name); });

TEST(charecho, reports_failures_on_standard_error_with_status_1)
{
    // Its lost output: lost_output_test.cpp.
    struct {
        char const *name;
        run_options options;
        char const *message;
    } const cases[] = {
        // coreutils tests/misc/read-errors.sh: a folder read as a file.
        {"input_is_a_folder", {.input_path = "/"}, "charecho: read error: Is a directory\n"},
        {"input_closed", {}, "charecho: read error: Bad file descriptor\n"},
    };
    for (auto const &c : cases) {
        auto const result = run(CHARECHO, c.options);
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.message)) << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
    }
}

// coreutils tests/misc/close-stdout.sh: a program that writes nothing
// succeeds with standard output closed; with something to write it fails.
TEST(charecho, writes_nothing_into_a_closed_output_without_failing)
{
    auto const result = run(CHARECHO, {.input = "", .close_output = true});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// A file that is both standard input and standard output would be read back
// as it is written: a copy without end (coreutils tests/cat/cat-self.sh).
TEST(charecho, refuses_a_file_that_is_its_input_and_its_output)
{
    scratch_folder folder;
    // Wine places a file that a Linux process hands over on no volume: equal
    // file IDs there cannot tell one file.
    std::string const refusal = testing_windows_programs() ? "charecho: cannot tell whether the input is the output\n"
                                                           : "charecho: input is the output\n";
    struct {
        char const *name;
        std::string bytes;
        std::string message;
        int status;
    } const cases[] = {
        {"small", "a line\n", refusal, 1},
        {"larger_than_a_buffer", random_bytes(), refusal, 1},
        {"empty", "", "", 0},
    };
    for (auto const &c : cases) {
        std::string const file = folder.file(c.name);
        write_file(file, c.bytes);
        auto const result =
            run(CHARECHO, {.tracer = at_most_64_mib, .input_path = file, .output_path = file, .append_output = true});
        EXPECT_FALSE(result.hung) << c.name << ": it hung";
        EXPECT_EQ(result.err, text(c.message)) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_TRUE(read_file(file) == c.bytes) << c.name << ": the file was changed";
    }
}

// As a filter, it is ended by SIGPIPE; Windows has none, and there the write
// fails.
TEST(charecho, ends_when_its_reader_leaves)
{
    auto const result = run(CHARECHO, {.input = random_bytes(), .output_reader_gone = true, .time_limit = 20s});
    EXPECT_FALSE(result.hung) << "it hung";
    if (testing_windows_programs()) {
        EXPECT_EQ(diagnostic(result.err), diagnostic("charecho: write error: Broken pipe\n"));
        EXPECT_EQ(result.status, 1);
    } else {
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 128 + SIGPIPE);
    }
}

// Endless input into an output that fails must end.
TEST(charecho, ends_copying_endless_input_into_a_failing_output)
{
    auto const result = run(CHARECHO, {.input_path = "/dev/zero", .output_path = "/dev/full", .time_limit = 5s});
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(diagnostic(result.err), diagnostic("charecho: write error: No space left on device\n"));
    EXPECT_EQ(result.status, 1);
}

// Endless input into a pipe never ends of itself: the run keeps what it may
// and ends the program, so that such a copy fails a test, not its test
// program.
TEST(charecho, copying_endless_input_into_a_pipe_is_ended_at_the_runs_limit)
{
    auto const result = run(CHARECHO, {.input_path = "/dev/zero"});
    EXPECT_TRUE(result.runaway);
    EXPECT_FALSE(result.hung);
    EXPECT_TRUE(result.out == std::string(kept_output_limit, '\0')) << result.out.size() << " bytes kept";
    EXPECT_EQ(result.status, 128 + SIGKILL);
}

// A run that does not end by its limit is killed, and is a failure of its
// test that names the words that ran it and its standard input.
TEST(charecho, a_copy_that_never_ends_is_reported_as_hung)
{
    run_options const options{.input_path = "/dev/zero", .output_path = "/dev/null", .time_limit = 1s};
    testing::TestPartResultArray failures;
    run_result result{};
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        result = run(CHARECHO, options);
    }
    EXPECT_TRUE(result.hung);
    std::string typed;
    for (auto const &word : command(CHARECHO, options))
        typed += (typed.empty() ? "" : " ") + word;
    ASSERT_EQ(failures.size(), 1);
    // The failure's own line, without GoogleTest's "Failed" above it and the
    // line end that some of its releases add.
    std::string message = failures.GetTestPartResult(0).message();
    if (message.starts_with("Failed\n"))
        message.erase(0, 7);
    if (message.ends_with("\n"))
        message.pop_back();
    EXPECT_EQ(message, "hung: " + typed + ", killed after 1 s (the limit of this run), standard input from /dev/zero");
}

} // namespace
