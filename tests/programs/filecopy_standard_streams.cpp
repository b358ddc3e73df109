// filecopy and its standard streams: closed, failing, non-blocking, lost,
// or named as the files of the copy.
#include "copying.h"
#include "fifo_peer.h"
#include "filecopy_folder.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The copy holds no descriptor beyond the standard streams, the source and
// the output: with five in all allowed to its process, it still copies.
TEST_F(filecopy_with_descriptor_limits, copies_with_no_descriptor_to_spare)
{
    if (std::ranges::count(wrapper(), "valgrind") != 0)
        GTEST_SKIP() << "valgrind, in the program's process, needs descriptors of its own";
    auto const result =
        run(FILECOPY,
            {.args = {}, .tracer = {"prlimit", "--nofile=5:5"}, .input = "src out\n", .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + copied));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("out")) == source_bytes) << "out is not src";
}

// Standard streams closed at start: no file that the program opens takes
// their place, so none receives its prompts or messages (coreutils
// tests/cat/cat-distinct-err.sh, with the streams closed).
TEST_F(filecopy_with_closable_standard_descriptors, keeps_its_messages_out_of_files_when_standard_streams_are_closed)
{
    struct {
        char const *name;
        std::string typed;
        int status;
        char const *output;
        std::string expected;
    } const cases[] = {
        {"read_error", "/proc/self/mem out\n", 1, "out", ""},
        {"copied", "src out\n", 0, "out", source_bytes},
        {"same_file", "src hard\n", 2, "hard", source_bytes},
    };
    for (auto const &c : cases) {
        fs::remove(at("out"));
        for (bool const close_error : {false, true}) {
            // valgrind keeps a closed descriptor 2 for its own messages, and
            // refuses the program a file there (EMFILE).
            if (close_error && std::ranges::count(wrapper(), "valgrind") != 0)
                continue;
            auto const result =
                run(FILECOPY,
                    {.input = c.typed, .directory = folder.path(), .close_output = true, .close_error = close_error});
            EXPECT_EQ(result.status, c.status) << c.name;
            EXPECT_TRUE(read_file(at(c.output)) == c.expected) << c.name << ": " << read_file(at(c.output));
            EXPECT_TRUE(read_file(at("src")) == source_bytes) << c.name;
        }
    }
}

// A closed standard stream, named as the source by its own name, is the null
// device that holds its place: an empty file.
TEST_F(filecopy_with_closable_standard_descriptors, copies_a_closed_standard_stream_named_as_the_source_as_empty)
{
    struct {
        char const *source;
        bool close_output;
        bool close_error;
        std::string out;
        std::string err;
    } const cases[] = {
        {"/dev/stdout", true, false, "", "filecopy: write error: Bad file descriptor\n"},
        {"/dev/stderr", false, true, prompts + copied, ""},
    };
    for (auto const &c : cases) {
        if (c.close_error && std::ranges::count(wrapper(), "valgrind") != 0)
            continue; // valgrind's own descriptor 2, as above
        auto const result = run(FILECOPY, {.input = std::string(c.source) + " dst\n",
                                           .directory = folder.path(),
                                           .close_output = c.close_output,
                                           .close_error = c.close_error});
        EXPECT_EQ(result.out, c.out) << c.source;
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.err)) << c.source;
        EXPECT_EQ(result.status, 0) << c.source;
        EXPECT_EQ(read_file(at("dst")), "") << c.source;
        fs::remove(at("dst"));
    }
}

// A standard input that fails is no end of a name: what was read of it may be
// only part of the name. Closed, or non-blocking with only part of the names
// there yet.
TEST_F(filecopy_folder, reports_a_failing_standard_input_and_touches_no_file)
{
    struct {
        char const *name;
        run_options options;
        std::string out;
        std::string message;
        int status;
    } const cases[] = {
        {"closed", {}, first_prompt, scanf_error("filecopy", "Bad file descriptor"), 1},
        {"folder", {.input_path = "/"}, first_prompt, scanf_error("filecopy", "Is a directory"), 1},
        // The read's own cause, or none, and not that of the lost prompt.
        {"folder_after_a_lost_prompt",
         {.input_path = "/", .close_output = true},
         "",
         scanf_error("filecopy", "Is a directory") + text("filecopy: write error: Bad file descriptor\n"),
         1},
    };
    auto const before = files();
    for (auto c : cases) {
        c.options.directory = folder.path();
        auto const result = run(FILECOPY, c.options);
        EXPECT_EQ(result.out, text(c.out)) << c.name;
        EXPECT_EQ(result.err, c.message) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(files(), before) << c.name;
    }
}

// Standard streams closed at start, in every combination: the program goes
// on with the streams it has, and what it could not say changes no status.
// (Under Wine, a Linux process with descriptors 0 and 2 closed ends with
// status 0 whatever the Windows program returned.)
TEST_F(filecopy_with_closable_standard_descriptors, goes_on_with_any_standard_streams_closed)
{
    std::string const read_error = scanf_error("filecopy", "Bad file descriptor");
    std::string const write_error = text("filecopy: write error: Bad file descriptor\n");
    struct {
        char const *closed; // input, output, error
        std::string out;
        std::string err;
        int status;
    } const cases[] = {
        {"input", first_prompt, read_error, 1}, {"output", "", write_error, 0},
        {"error", prompts + copied, "", 0},     {"input output", "", read_error + write_error, 1},
        {"input error", first_prompt, "", 1},   {"output error", "", "", 0},
        {"input output error", "", "", 1},
    };
    for (auto const &c : cases) {
        std::string const closed = std::string(" ") + c.closed + " ";
        bool const close_error = closed.find(" error ") != std::string::npos;
        // valgrind keeps a closed descriptor 2 for its own messages, and
        // refuses the program a file there (EMFILE).
        if (close_error && std::ranges::count(wrapper(), "valgrind") != 0)
            continue;
        fs::remove(at("dst"));
        run_options options{.directory = folder.path(),
                            .close_output = closed.find(" output ") != std::string::npos,
                            .close_error = close_error};
        if (closed.find(" input ") == std::string::npos)
            options.input = "src dst\n";
        auto const result = run(FILECOPY, options);
        EXPECT_EQ(result.out, text(c.out)) << c.closed;
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.err)) << c.closed;
        EXPECT_EQ(result.status, c.status) << c.closed;
        if (c.status == 0)
            EXPECT_TRUE(read_file(at("dst")) == source_bytes) << c.closed << ": dst is not a copy";
        else
            EXPECT_FALSE(fs::exists(at("dst"))) << c.closed;
    }
}

// Standard input non-blocking, with only part of a name there.
TEST_F(filecopy_with_nonblocking_pipes, reports_a_standard_input_that_fails_part_way)
{
    struct {
        std::string typed;
        std::string out;
        int status;
    } const cases[] = {{"sr", first_prompt, 1}, {"src cop", prompts, 2}};
    auto const before = files();
    for (auto const &c : cases) {
        auto const result = run(FILECOPY, {.input = c.typed, .directory = folder.path(), .nonblocking_input = true});
        EXPECT_EQ(result.out, c.out) << c.typed;
        EXPECT_EQ(result.err, scanf_error("filecopy", "Resource temporarily unavailable")) << c.typed;
        EXPECT_EQ(result.status, c.status) << c.typed;
        EXPECT_EQ(files(), before) << c.typed;
    }
}

// A reader that leaves makes the prompts a write error, which does not end
// the program: the status still tells how the copy went.
TEST_F(filecopy_folder, goes_on_when_the_reader_of_its_messages_leaves)
{
    struct {
        std::string typed;
        std::string cause;
        int status;
    } const cases[] = {{"src dst\n", "", 0}, {"nosuch dst\n", "filecopy: nosuch: No such file or directory\n", 1}};
    for (auto const &c : cases) {
        auto const result = run(
            FILECOPY, {.input = c.typed, .directory = folder.path(), .output_reader_gone = true, .time_limit = 20s});
        EXPECT_FALSE(result.hung) << c.typed << "it hung";
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.cause + "filecopy: write error: Broken pipe\n")) << c.typed;
        EXPECT_EQ(result.status, c.status) << c.typed;
    }
    EXPECT_TRUE(read_file(at("dst")) == source_bytes);
}

// A file that is also one of the program's standard streams.
TEST_F(filecopy_folder, standard_streams_named_as_files)
{
    // A regular file as standard input is opened anew and read from its start.
    write_file(at("names"), "names copy\nmore lines\n");
    auto result = run(FILECOPY, {.input_path = at("names"), .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + copied));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(at("copy")), "names copy\nmore lines\n");

    // An existing output while standard output is another file, a log: file
    // IDs that differ tell two files, though Wine places the log on no volume.
    write_file(at("log"), "");
    result = run(FILECOPY, {.input = "src old\n", .directory = folder.path(), .output_path = at("log")});
    EXPECT_EQ(read_file(at("log")), text(prompts + copied));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("old")) == source_bytes) << "old is not a copy";

    if (testing_windows_programs())
        return; // Wine gives an inherited standard stream no volume, so it matches no file by name
    // The output file as standard output would get the prompts over the copy.
    result = run(FILECOPY, {.input = "src res\n", .directory = folder.path(), .output_path = at("res")});
    EXPECT_EQ(read_file(at("res")), text(prompts + "res is the standard output.\n"));
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(read_file(at("src")) == source_bytes) << "the source was changed";

    // A device as both is what the user asked for.
    result = run(FILECOPY, {.input = "src /dev/null\n", .directory = folder.path(), .output_path = "/dev/null"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

} // namespace
