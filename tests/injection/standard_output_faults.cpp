// Standard output lost, as each program meets it under injected failures
// and stand-ins: every row of lost output (lost_output.h) with a close or a
// flush that fails, and the cause of a lost prompt kept.
#include "copying.h"
#include "fifo_peer.h"
#include "lost_output.h"
#include "runner.h"
#include "strace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A close of standard output that fails, as on NFS or FUSE, where the data
// reach the file only then: each program reports it (coreutils
// tests/misc/close-stdout.sh; gnulib's close-stdout).
TEST(standard_output, a_close_that_fails_is_reported)
{
    for (auto const &row : lost_output_rows()) {
        scratch_folder const folder;
        run_options options = given_in(row, folder);
        options.output_path = folder.file("out");
        // What runs after main may open and close descriptor 1 again.
        auto const result =
            run_with_failing_call(row.program, options, folder.file("trace"), "close", "close(1)", "EIO", row.kept);
        ASSERT_TRUE(result) << row.name;
        EXPECT_EQ(diagnostic(result->err), diagnostic(row.before + write_error(row.program, "Input/output error")))
            << row.program << ", " << row.name;
        EXPECT_EQ(result->status, row.lost) << row.program << ", " << row.name;
    }
}

// A flush of standard output that fails without a cause, as C allows: each
// program says that its output was lost, and no cause ("Success").
TEST(standard_output_with_preloaded_libraries, a_flush_that_fails_without_a_cause_is_reported_so)
{
    for (auto const &row : lost_output_rows()) {
        scratch_folder const folder;
        run_options options = given_in(row, folder);
        options.tracer = {"env", "LD_PRELOAD=" ERRNO_LESS_FFLUSH};
        auto const result = run(row.program, options);
        EXPECT_EQ(result.err, row.before + program_name(row.program) + ": write error\n")
            << row.program << ", " << row.name;
        EXPECT_EQ(result.status, row.lost) << row.program << ", " << row.name;
    }
    // Nor the cause of an earlier call (a closed standard input, taken by the
    // null device, at the start).
    auto const result = run(FILECOPY, {.tracer = {"env", "LD_PRELOAD=" ERRNO_LESS_FFLUSH}});
    EXPECT_EQ(result.err, "filecopy: read error: Bad file descriptor\nfilecopy: write error\n");
    EXPECT_EQ(result.status, 1);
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

} // namespace
