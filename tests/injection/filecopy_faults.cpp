// filecopy's own failures, made where they matter: an output stream that
// cannot be made, a source that cannot be made ready, a source swapped for
// the FIFO of the names, a standard stream that cannot be kept from the
// files.
#include "copying.h"
#include "fifo_peer.h"
#include "runner.h"
#include "strace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A run of filecopy in which the first call of a kind whose line holds words
// fails, with each call of also, where not nullptr, failing every time.
struct targeted_fault {
    char const *name;
    std::string output; // named second: dst is new, old exists
    bool close_output;
    char const *call; // or calls, by commas: those traced
    char const *words;
    char const *error;
    char const *also;
    std::string out; // after the prompts; none where standard output is closed
    std::string err;
    int status;
};

// Runs filecopy with the fault. Only a file that could not be removed is
// left, empty.
void expect_reported(targeted_fault const &c)
{
    std::string const older = "an older file\n";
    scratch_folder folder;
    write_file(folder.file("src"), source_bytes);
    write_file(folder.file("old"), older);
    run_options const options{
        .input = "src " + c.output + "\n", .directory = folder.path(), .close_output = c.close_output};
    // The run without the fault wrote the output: made anew, or put back.
    auto const put_back = [&] {
        std::filesystem::remove(folder.file("dst"));
        write_file(folder.file("old"), older);
    };
    auto const result =
        run_with_failing_call(FILECOPY, options, folder.file("trace"), c.call, c.words, c.error, 0, c.also, put_back);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->out, c.close_output ? "" : prompts + c.out) << c.name;
    EXPECT_EQ(diagnostic(result->err), diagnostic(c.err)) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    EXPECT_EQ(std::filesystem::exists(folder.file("dst")), c.also != nullptr) << c.name;
    EXPECT_EQ(read_file(folder.file("old")), older) << c.name;
    EXPECT_TRUE(read_file(folder.file("src")) == source_bytes) << c.name;
}

// Failures that strace's realistic errors do not reach, made where they
// matter: filecopy's output stream that cannot be made (as when memory runs
// out: here the fcntl of glibc's fdopen fails) leaves no file behind, or
// says that it could not remove it.
TEST(filecopy_with_fallible_fdopen, an_output_stream_that_cannot_be_made_is_reported)
{
    targeted_fault const cases[] = {
        {"stream_not_made", "dst", false, "fcntl", "(flags O_WRONLY", "ENOMEM", nullptr,
         "Can't open dst for writing.\n", "filecopy: dst: Cannot allocate memory\n", 2},
        {"stream_not_made_nor_file_removed", "dst", false, "fcntl", "(flags O_WRONLY", "ENOMEM", "unlink",
         "Can't open dst for writing.\n",
         "filecopy: dst: Cannot allocate memory\nfilecopy: dst: cannot remove it again: Input/output error\n", 2},
        {"stream_not_made_over_an_existing_file", "old", false, "fcntl", "(flags O_WRONLY", "ENOMEM", nullptr,
         "Can't open old for writing.\n", "filecopy: old: Cannot allocate memory\n", 2},
    };
    for (auto const &c : cases)
        expect_reported(c);
}

// A source that cannot be made blocking again, or waited on, is not read:
// a read that does not wait would take a FIFO for empty.
TEST(filecopy, a_source_that_cannot_be_made_ready_is_reported)
{
    targeted_fault const cases[] = {
        {"mode_not_read", "dst", false, "fcntl", "O_NONBLOCK", "ENOMEM", nullptr, "Can't open src for reading.\n",
         "filecopy: src: Cannot allocate memory\n", 1},
        {"mode_not_set", "dst", false, "fcntl", "F_SETFL", "EINVAL", nullptr, "Can't open src for reading.\n",
         "filecopy: src: Invalid argument\n", 1},
        {"not_waited_on", "dst", false, "poll,ppoll", "", "ENOMEM", nullptr, "Can't open src for reading.\n",
         "filecopy: src: Cannot allocate memory\n", 1},
    };
    for (auto const &c : cases)
        expect_reported(c);
}

// The source's name swapped for the FIFO that held the names while the
// source is opened (its open held back by strace): the open does not wait
// for a writer, and the open file is told apart from standard input.
TEST(filecopy, a_source_swapped_for_the_fifo_of_the_names_is_refused_without_waiting)
{
    scratch_folder folder;
    std::string const names = folder.file("names");
    std::string const trace = folder.file("trace");
    auto const run_with_names = [&](std::vector<std::string> tracer, std::function<void()> const &meanwhile) {
        write_file(folder.file("src"), source_bytes);
        EXPECT_EQ(::mkfifo(names.c_str(), 0600), 0);
        fifo_peer writer(names, O_WRONLY, writing({{"src out\n"}}));
        test_thread other("meanwhile", meanwhile);
        auto const result =
            run(FILECOPY,
                {.tracer = std::move(tracer), .input_path = names, .directory = folder.path(), .time_limit = 20s});
        release_reader_of(names);
        release_reader_of(folder.file("src"));
        writer.join();
        other.join();
        fs::remove(names);
        return result;
    };
    auto const copied_run = run_with_names(under_strace(trace, "open,openat"), [] {});
    ASSERT_EQ(copied_run.status, 0) << copied_run.out << copied_run.err;
    fs::remove(folder.file("out"));
    auto const [call, occurrence] = first_occurrence(trace, "open,openat", "\"src\"");
    ASSERT_NE(occurrence, 0) << "no open of src in " << trace;

    auto const result = run_with_names(
        under_strace(trace, "open,openat", {call + ":delay_enter=3000000:when=" + std::to_string(occurrence)}), [&] {
            std::this_thread::sleep_for(1s);
            fs::rename(names, folder.file("src"));
        });
    EXPECT_FALSE(result.hung) << "it waited";
    EXPECT_EQ(result.out, prompts + "src is the standard input that holds the names.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(fs::exists(folder.file("out")));
}

// The source is closed as soon as the copy is done with it, before filecopy
// says how the copy went: a FIFO's writer with more to send then learns at
// once that no one reads, where a message that blocks (on a full standard
// error) would hold it until the end. Told from the calls, in order: the
// source's close comes before the message's write.
TEST(filecopy, a_source_is_closed_before_the_copy_is_reported)
{
    struct {
        char const *name;
        char const *output;
        bool read_fails;
        std::string message;
    } const cases[] = {
        {"copied", "dst", false, "File has been copied.\n"},
        {"not_written", "/dev/full", false, "Can't write /dev/full.\n"},
        {"not_read", "dst", true, "Can't read src.\n"},
    };
    std::string const calls = "open,openat,read,readv,close,write,writev";
    // The lines of a trace, the source's open (its line and its
    // descriptor), and the first read of it: its call and which of its kind
    // it is, counted from the start as strace counts (the loader reads its
    // libraries through the same descriptor before).
    struct trace_of_run {
        std::vector<std::string> lines;
        std::size_t opened = 0;
        std::string descriptor;
        std::string read_call;
        int read_occurrence = 0;
    };
    auto const traced = [](std::string const &trace) {
        trace_of_run found;
        std::ifstream in(trace);
        std::map<std::string, int> counts;
        for (std::string line; std::getline(in, line);) {
            std::string const call = line.substr(0, line.find('('));
            int const occurrence = ++counts[call];
            if (line.find("\"src\"") != std::string::npos && line.find(" = ") != std::string::npos)
                found.opened = found.lines.size(), found.descriptor = line.substr(line.rfind(" = ") + 3);
            else if (!found.descriptor.empty() && found.read_occurrence == 0 && (call == "read" || call == "readv") &&
                     line.rfind(call + "(" + found.descriptor + ",", 0) == 0)
                found.read_call = call, found.read_occurrence = occurrence;
            found.lines.push_back(line);
        }
        return found;
    };
    for (auto const &c : cases) {
        scratch_folder folder;
        std::string const trace = folder.file("trace");
        write_file(folder.file("src"), source_bytes);
        run_options options{.input = std::string("src ") + c.output + "\n", .directory = folder.path()};
        options.tracer = under_strace(trace, calls);
        auto result = run(FILECOPY, options);
        if (c.read_fails) {
            auto const first = traced(trace);
            ASSERT_NE(first.read_occurrence, 0) << "no read of src in " << trace;
            options.tracer = under_strace(
                trace, calls, {first.read_call + ":error=EIO:when=" + std::to_string(first.read_occurrence)});
            result = run(FILECOPY, options);
        }
        EXPECT_EQ(result.out, prompts + c.message) << c.name;
        auto const run_trace = traced(trace);
        auto const &lines = run_trace.lines;
        auto const &descriptor = run_trace.descriptor;
        ASSERT_FALSE(descriptor.empty()) << c.name << ": no open of src in " << trace;
        // Each looked for after the source's open: the loader closes the
        // same descriptor before, once it has read a library through it.
        auto const at = [&](std::string const &words) {
            return std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(run_trace.opened), lines.end(),
                                [&](auto const &line) { return line.find(words) != std::string::npos; });
        };
        auto const closed = at("close(" + descriptor + ")");
        auto const said = at(c.message.substr(0, c.message.size() - 1));
        EXPECT_NE(closed, lines.end()) << c.name << ": src is never closed";
        EXPECT_NE(said, lines.end()) << c.name << ": no write of the message";
        EXPECT_LT(closed, said) << c.name << ": src is closed after the message";
    }
}

// A closed standard stream that cannot be kept from the files (no
// descriptor left for the null device) stops the copy before any file is
// opened.
TEST(filecopy, a_closed_standard_stream_that_cannot_be_kept_from_the_files_is_reported)
{
    expect_reported({"null_device_not_opened", "dst", true, "open,openat", "\"/dev/null\"", "EMFILE", nullptr, "",
                     "filecopy: a closed standard stream cannot be kept from the files: Too many open files\n", 2});
}

// The flush of the copy failing so: it could not be written, with no cause,
// and not that of an earlier call (the output found to exist).
TEST(filecopy_with_preloaded_libraries, an_output_whose_flush_fails_without_a_cause_is_reported_so)
{
    scratch_folder folder;
    write_file(folder.file("src"), source_bytes);
    write_file(folder.file("old"), "an older file\n");
    auto const result = run(FILECOPY, {.tracer = {"env", "LD_PRELOAD=" ERRNO_LESS_FFLUSH, "ERRNO_LESS_FFLUSH=files"},
                                       .input = "src old\n",
                                       .directory = folder.path()});
    EXPECT_EQ(result.out, prompts + "Can't write old.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 2);
}

} // namespace
