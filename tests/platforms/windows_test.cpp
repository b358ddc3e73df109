// What only the Windows programs do, run under Wine: names in UTF-8, devices
// that are not consoles, standard streams that Windows itself opens (through
// cmd /c), file systems whose files have another identity or none, and a
// C runtime that refuses "%n" unless asked.
#include "copying.h"
#include "runner.h"
#include "test_thread.h"
#include "windows_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class windows_programs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_windows_programs())
            GTEST_SKIP() << "for Windows programs";
    }

    std::string at(std::string const &name) const { return folder.file(name); }

    scratch_folder folder;
};

TEST_F(windows_programs, take_names_in_utf8)
{
    struct {
        char const *source;
        char const *output;
    } const cases[] = {{"café", "été.txt"}, {"данные", "копия"}, {"δεδομένα", "αντίγραφο"}, {"数据", "副本"}};
    for (auto const &c : cases) {
        write_file(at(c.source), line_ends_and_control_z);
        auto const result =
            run(FILECOPY, {.input = std::string(c.source) + " " + c.output + "\n", .directory = folder.path()});
        EXPECT_EQ(result.out, text(prompts + copied)) << c.source;
        EXPECT_EQ(result.status, 0) << c.source;
        ASSERT_TRUE(fs::exists(at(c.output))) << c.output << " was not made";
        EXPECT_TRUE(read_file(at(c.output)) == line_ends_and_control_z) << c.output;
    }
}

TEST_F(windows_programs, write_bytes_unchanged_to_a_serial_port)
{
    write_file(at("data"), line_ends_and_control_z);
    {
        serial_port port(8);
        test_thread writer("running charecho into " + port.name(), [&] {
            auto const result = run_in_cmd(program(CHARECHO) + " < data > " + port.name(), folder.path());
            EXPECT_EQ(result.status, 0) << result.err;
        });
        EXPECT_EQ(port.received(line_ends_and_control_z.size()), line_ends_and_control_z) << "from charecho";
        writer.join();
    }
    serial_port port(8);
    test_thread writer("running filecopy into " + port.name(), [&] {
        auto const result = run(FILECOPY, {.input = "data " + port.name() + "\n", .directory = folder.path()});
        EXPECT_EQ(result.out, text(prompts + copied));
        EXPECT_EQ(result.status, 0) << result.err;
    });
    EXPECT_EQ(port.received(line_ends_and_control_z.size()), line_ends_and_control_z) << "from filecopy";
    writer.join();
}

// A read from a serial port waits for a whole buffer and never sees an end:
// charecho is ended once two buffers have come through.
TEST_F(windows_programs, read_bytes_unchanged_from_a_serial_port)
{
    std::string sent;
    while (sent.size() < 3 * 4096)
        sent += line_ends_and_control_z;
    // A name of its own, by which it is found and ended.
    std::string const name = "readcom_" + std::to_string(::getpid()) + ".exe";
    fs::copy_file(program_file(CHARECHO), at(name));
    // Reads through a port of its own; the output of cmd, where it made no
    // file "out".
    auto const read_through_a_port = [&]() -> std::optional<run_result> {
        serial_port port(9);
        std::atomic<bool> ended = false;
        run_result cmd{};
        test_thread reader("running charecho from " + port.name(), [&] {
            cmd = run_in_cmd(name + " < " + port.name() + " > out", folder.path());
            ended = true;
        });
        EXPECT_EQ(port.send(sent, 5s), sent.size());
        // The processes of /proc come and go as it is read: one that has
        // ended reads as empty (a stream's fail bit, where reading through an
        // iterator would throw).
        auto const deadline = std::chrono::steady_clock::now() + 20s;
        std::error_code error;
        while ((fs::file_size(at("out"), error) < 2 * 4096 || error) && !ended &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
            std::ifstream cmdline(entry->path() / "cmdline");
            std::ostringstream words;
            words << cmdline.rdbuf();
            pid_t const process = static_cast<pid_t>(std::strtol(entry->path().filename().c_str(), nullptr, 10));
            if (process > 0 && words.str().find(name) != std::string::npos &&
                words.str().find("cmd") == std::string::npos)
                ::kill(process, SIGKILL);
        }
        reader.join();
        if (fs::exists(at("out")))
            return std::nullopt;
        return cmd;
    };
    // Once in CI, under load, cmd ended at once without opening the port
    // (what it said was not kept): such a run is run again once, and says so.
    auto not_opened = read_through_a_port();
    if (not_opened) {
        note_retry("cmd made no output from the port (status " + std::to_string(not_opened->status) +
                   "): " + not_opened->err);
        not_opened = read_through_a_port();
    }
    ASSERT_FALSE(not_opened) << "cmd made no output from the port, status " << not_opened->status << ": "
                             << not_opened->err;
    std::string const out = read_file(at("out"));
    ASSERT_GE(out.size(), 2 * 4096u) << "charecho ended early or read nothing";
    EXPECT_TRUE(out == sent.substr(0, out.size())) << "the bytes were changed";
}

// A standard handle that the parent never gave is a closed stream, as a
// closed descriptor is on POSIX: no file that could be the other one, and
// writes to it fail (which does not change how a copy went).
TEST_F(windows_programs, standard_output_with_no_handle_is_closed)
{
    write_file(at("f"), line_ends_and_control_z);
    write_file(at("names"), "f g\n");
    auto const without_output = [this](std::string const &line) {
        return run_in_cmd(program("no_standard_handle") + " 1 \"" + line, folder.path());
    };
    auto result = without_output(program(CHARECHO) + "\" < f");
    EXPECT_EQ(diagnostic(result.err), diagnostic("charecho: write error: Bad file descriptor\n"));
    EXPECT_EQ(result.status, 1);
    result = without_output(program(FILECOPY) + "\" < names");
    EXPECT_EQ(diagnostic(result.err), diagnostic("filecopy: write error: Bad file descriptor\n"));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("g")) == line_ends_and_control_z);
}

// An output file that the copy made, but could not make a stream of, is
// removed again: Windows removes no file that is open, so it is closed
// first.
TEST_F(windows_programs, an_output_made_but_not_opened_as_a_stream_is_removed)
{
    write_file(at("src"), line_ends_and_control_z);
    auto const result = run("filecopy_fallible_fdopen", {.input = "src dst\n", .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + "Can't open dst for writing.\n"));
    EXPECT_EQ(diagnostic(result.err), diagnostic("filecopy: dst: Too many open files\n"));
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(fs::exists(at("dst")));
}

// A stream on a device that is no console gets a buffer as a file has one,
// and a file keeps the C runtime's own, 4096 bytes in msvcrt and UCRT
// alike: a copy into the null device writes BUFSIZ bytes at a time (512 in
// mingw-w64's <stdio.h>), not one, and one into a file 4096 at a time, not
// BUFSIZ. Counted, not timed (bench/windows_devices.sh gives the time).
TEST_F(windows_programs, write_to_devices_and_files_a_buffer_at_a_time)
{
    if (run_command({"strace", "-V"}).status != 0)
        GTEST_SKIP() << "counts writes with strace (Debian package strace)";
    long const size = 64 * 1024;
    long const windows_bufsiz = 512;
    write_file(at("data"), std::string(size, 'x'));
    struct {
        std::string output;
        long buffer;
    } const cases[] = {{"/dev/null", windows_bufsiz}, {at("copy"), 4096}};
    for (auto const &c : cases) {
        auto const counted = writes_of_charecho(at("data"), c.output, at("trace"));
        EXPECT_EQ(counted.bytes, size) << c.output;
        EXPECT_LE(counted.count, size / c.buffer + 1) << c.output;
    }
}

// A standard input that is a file, shared with the next reader, is read as
// the C runtime reads it, a buffer of 4096 bytes at a time, and no further:
// only a character device's stream gets a buffer of the program's own.
TEST_F(windows_programs, leave_a_shared_standard_input_as_their_c_runtime_reads_it)
{
    long const runtime_buffer = 4096;
    std::string const names = "f g\n";
    std::string const rest(3 * runtime_buffer, 'r');
    write_file(at("f"), line_ends_and_control_z);
    write_file(at("in"), names + rest);
    auto words = wrapper();
    words.insert(words.begin(), {"sh", "-c", "\"$@\"; exec cat >rest", "sh"});
    words.push_back(program_file(FILECOPY));
    auto const result = run_command(words, {.input_path = at("in"), .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + copied));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(at("rest")).size(), names.size() + rest.size() - runtime_buffer) << "left for the next reader";
}

// An output that cannot be made gives the cause of making it, not that of
// opening a file that is not there. Linux's sysfs, \sys on drive Z:, takes
// no new file, even from root, whom Wine's folders let write anywhere else.
TEST_F(windows_programs, give_the_cause_of_an_output_that_cannot_be_made)
{
    int const made = ::open("/sys/consoleprograms", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_EQ(made, -1) << "sysfs took a new file";
    ASSERT_EQ(errno, EACCES) << "sysfs refused a new file otherwise: " << std::strerror(errno);
    write_file(at("src"), line_ends_and_control_z);
    auto const result = run(FILECOPY, {.input = "src Z:\\sys\\new\n", .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + "Can't open Z:\\sys\\new for writing.\n"));
    EXPECT_EQ(result.err, text("filecopy: Z:\\sys\\new: Permission denied\n"));
    EXPECT_EQ(result.status, 2);
}

// NUL is a device but no console: bytes go in and out as with a file.
TEST_F(windows_programs, copy_to_and_from_nul)
{
    write_file(at("data"), line_ends_and_control_z);
    auto result = run_in_cmd(program(CHARECHO) + " < data > NUL", folder.path());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    result = run_in_cmd(program(CHARECHO) + " < NUL > out", folder.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(at("out")), "");
    result = run(FILECOPY, {.input = "data NUL\n", .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + copied));
    EXPECT_EQ(result.status, 0);
}

// The output file as standard output would get the prompts over the copy.
// Where Windows' shell opened it, it shares no writing, so the copy cannot
// open it; where a Linux process handed it over, Wine places it on no
// volume, so it cannot be told apart from the file named, and is refused.
TEST_F(windows_programs, refuse_standard_output_named_as_the_output)
{
    write_file(at("src"), line_ends_and_control_z);
    write_file(at("names"), "src res\n");
    auto result = run_in_cmd(program(FILECOPY) + " < names > res", folder.path());
    EXPECT_EQ(read_file(at("res")), text(prompts + "Can't open res for writing.\n"));
    EXPECT_EQ(diagnostic(result.err), diagnostic("filecopy: res: Permission denied\n"));
    EXPECT_EQ(result.status, 2);

    result = run(FILECOPY, {.input = "src res\n", .directory = folder.path(), .output_path = at("res")});
    EXPECT_EQ(read_file(at("res")), text(prompts + "Can't tell whether res is the standard output.\n"));
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(read_file(at("src")) == line_ends_and_control_z);

    write_file(at("names"), "src dst\n");
    result = run_in_cmd(program(FILECOPY) + " < names > res", folder.path());
    EXPECT_EQ(read_file(at("res")), text(prompts + copied));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("dst")) == line_ends_and_control_z);
}

// Builds of the programs that stand in for file systems without 128-bit file
// IDs (FAT, exFAT, many network shares, every volume of Windows 7), with IDs
// of zeros only, on a volume that cannot be told, without any file identity, with files of no type that
// Windows can tell, and without a file's standard information.
struct file_system_case {
    char const *file_system;
    char const *typed;
    std::string message; // after the prompts
    int status;
};

void PrintTo(file_system_case const &c, std::ostream *os) { *os << c.file_system << ": " << c.typed; }

class file_system : public windows_programs, public testing::WithParamInterface<file_system_case> {};

TEST_P(file_system, decides_the_copy)
{
    auto const &c = GetParam();
    write_file(at("src"), line_ends_and_control_z);
    write_file(at("old"), "an older file\n");
    fs::create_hard_link(at("src"), at("hard"));
    auto const result = run(std::string("filecopy_") + c.file_system,
                            {.input = std::string(c.typed) + "\n", .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + c.message));
    // No stand-in has a cause to give.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(read_file(at("src")) == line_ends_and_control_z) << "the source was changed";
    if (c.status == 0) {
        EXPECT_TRUE(read_file(at(std::string(c.typed).substr(4))) == line_ends_and_control_z) << "no copy";
    } else {
        EXPECT_EQ(read_file(at("old")), "an older file\n") << "old was changed";
    }
}

std::vector<file_system_case> const file_system_cases = {
    {"no_file_id", "src dst", copied, 0},
    {"no_file_id", "src old", copied, 0},
    {"no_file_id", "src src", "src and src are the same file.\n", 2},
    {"no_file_id", "src .\\src", "src and .\\src are the same file.\n", 2},
    {"no_file_id", "src SRC", "src and SRC are the same file.\n", 2},
    {"no_file_id", "src hard", "src and hard are the same file.\n", 2},
    {"zero_file_id", "src dst", copied, 0},
    {"zero_file_id", "src old", copied, 0},
    {"zero_file_id", "src src", "src and src are the same file.\n", 2},
    {"zero_file_id", "src SRC", "src and SRC are the same file.\n", 2},
    {"zero_file_id", "src hard", "src and hard are the same file.\n", 2},
    // Files told apart by the high half of their IDs alone.
    {"high_file_id", "src dst", copied, 0},
    {"high_file_id", "src old", copied, 0},
    {"high_file_id", "src src", "src and src are the same file.\n", 2},
    {"high_file_id", "src hard", "src and hard are the same file.\n", 2},
    // Equal IDs on a volume that cannot be told may be of two volumes; with
    // no cause to give.
    {"no_volume", "src dst", copied, 0},
    {"no_volume", "src old", copied, 0},
    {"no_volume", "src src", "Can't tell whether src and src are the same file.\n", 2},
    {"no_volume", "src hard", "Can't tell whether src and hard are the same file.\n", 2},
    {"no_file_id_no_volume", "src dst", copied, 0},
    {"no_file_id_no_volume", "src old", copied, 0},
    {"no_file_id_no_volume", "src src", "Can't tell whether src and src are the same file.\n", 2},
    {"no_file_id_no_volume", "src hard", "Can't tell whether src and hard are the same file.\n", 2},
    // A new file is another file; an existing one may not be.
    {"no_identity", "src dst", copied, 0},
    {"no_identity", "src old", "Can't tell whether src and old are the same file.\n", 1},
    {"no_identity", "src src", "Can't tell whether src and src are the same file.\n", 1},
    {"no_identity", "src hard", "Can't tell whether src and hard are the same file.\n", 1},
    // Where no file's type or standard information can be had, not even
    // the names' stream can be told from the source.
    {"unknown_type", "src dst", "Can't tell whether src is the standard input that holds the names.\n", 1},
    {"no_standard_info", "src dst", "Can't tell whether src is the standard input that holds the names.\n", 1},
    // Files told apart by their IDs, where their indexes cannot tell them.
    {"alike_file_index", "src dst", copied, 0},
    {"alike_file_index", "src old", copied, 0},
    {"alike_file_index", "src src", "src and src are the same file.\n", 2},
    {"alike_file_index", "src hard", "src and hard are the same file.\n", 2},
};

INSTANTIATE_TEST_SUITE_P(windows, file_system, testing::ValuesIn(file_system_cases), [](auto const &info) {
    std::string name = std::string(info.param.file_system) + "_" + info.param.typed;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name + "_" + std::to_string(info.index);
});

// Through cmd, which opens both files itself; Wine's own cmd cannot open one
// file as both, and a file that a Linux process hands over has no file index
// under Wine.
struct charecho_file_system_case {
    char const *file_system;
    char const *redirections;
    std::string err;
    int status;
};
std::vector<charecho_file_system_case> const charecho_file_system_cases = {
    {"no_file_id", "< f > g", "", 0},
    {"zero_file_id", "< f > g", "", 0},
    {"high_file_id", "< f > g", "", 0},
    {"alike_file_index", "< f > g", "", 0},
    {"no_volume", "< f > g", "", 0},
    {"no_file_id_no_volume", "< f > g", "", 0},
    {"no_identity", "< f > g", "charecho: cannot tell whether the input is the output\n", 1},
    {"unknown_type", "< f > g", "charecho: cannot tell whether the input is the output\n", 1},
    {"no_standard_info", "< f > g", "charecho: cannot tell whether the input is the output\n", 1},
};

TEST_F(windows_programs, charecho_refuses_a_file_it_cannot_tell_from_its_output)
{
    for (auto const &c : charecho_file_system_cases) {
        write_file(at("f"), line_ends_and_control_z);
        write_file(at("g"), "");
        auto const result = run_in_cmd(
            program((std::string("charecho_") + c.file_system).c_str()) + " " + c.redirections, folder.path());
        EXPECT_EQ(result.err, text(c.err)) << c.file_system;
        EXPECT_EQ(result.status, c.status) << c.file_system;
        EXPECT_TRUE(read_file(at("f")) == line_ends_and_control_z) << c.file_system;
        EXPECT_TRUE(read_file(at("g")) == (c.status == 0 ? line_ends_and_control_z : "")) << c.file_system;
    }
    auto result = run("charecho_no_identity", {.input_path = at("f"), .output_path = at("f"), .append_output = true});
    EXPECT_EQ(result.err, text("charecho: cannot tell whether the input is the output\n"));
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(read_file(at("f")) == line_ends_and_control_z);
    // Through pipes it copies, with no identity to tell.
    result = run("charecho_no_identity", {.input = line_ends_and_control_z});
    EXPECT_TRUE(result.out == line_ends_and_control_z);
    EXPECT_EQ(result.status, 0);
}

// What a run that Wine never started writes on standard error: Wine's own
// error lines alone, and never a program's message.
TEST(windows_harness, tells_wine_s_own_error_lines_from_a_program_s)
{
    struct {
        char const *err;
        bool wine_alone;
    } const cases[] = {
        {"err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n", true},
        {"0044:err:module:import_dll Library ucrtbase.dll not found\n0044:err:module:loader_init failed\n", true},
        {"err:virtual:x", true},
        {"", false},
        {"filecopy: write error: Bad file descriptor\n", false},
        {"err:virtual:x\ncharecho: read error\n", false},
        {"0044:fixme:ntdll:NtQuerySystemInformation info_class\n", false},
        {"runner: err:virtual:x\n", false},
    };
    for (auto const &c : cases)
        EXPECT_EQ(only_wine_errors(c.err), c.wine_alone) << c.err;
    EXPECT_FALSE(only_wine_errors(std::string(5000, 'x').insert(0, "err:virtual:"))) << "a long text";
}

// Each stand-in file system that the build makes (FILE_SYSTEMS) has rows
// of both copiers: one without would pass untried.
TEST(windows_stand_ins, each_has_rows_of_both_copiers)
{
    for (auto const &file_system : split_words(FILE_SYSTEMS)) {
        auto const named = [&file_system](auto const &c) { return c.file_system == file_system; };
        EXPECT_TRUE(std::any_of(file_system_cases.begin(), file_system_cases.end(), named))
            << file_system << ": no row of filecopy";
        EXPECT_TRUE(std::any_of(charecho_file_system_cases.begin(), charecho_file_system_cases.end(), named))
            << file_system << ": no row of charecho";
    }
}

// The Universal C Runtime refuses "%n" unless asked: the tour built without
// asking (formattour_unasked, built for the tests alone) says so, with
// status 1, and writes no counts that it never took.
TEST(formattour_with_percent_n_refused_unasked, refusing_percent_n_is_reported)
{
    auto const result = run("formattour_unasked", {.input = ""});
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 33);
    EXPECT_TRUE(result.out.ends_with(text("\n\nThis"))) << result.out;
    EXPECT_EQ(diagnostic(result.err), diagnostic("formattour: printf with %n: Invalid argument\n"));
    EXPECT_EQ(result.status, 1);
}

} // namespace
