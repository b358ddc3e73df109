// Standard output lost, as every program meets it: one table, a row for each
// program and what it is given, run every way of losing the output
// (programs/lost_output_test.cpp; those ways that need system calls made
// to fail, in injection/standard_output_faults.cpp). The program says so,
// naming the cause, after whatever else it had to report. Included by the
// test programs that run every program; a program added to the project
// gets its rows here, or every_program.has_a_row_of_lost_output fails.
#pragma once

#include "copying.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

inline std::string write_error(char const *program, char const *cause)
{
    return program_name(program) + ": write error: " + cause + "\n";
}

// A row: the program; what it is given (standard input, input_path a file of
// its folder unless the path is absolute), where its folder holds src, a
// file of every byte value; what it reports before the write error; and its
// status with its output kept and lost. filecopy's tells how the copy went,
// as for its other lost messages, and a copy leaves dst as src.
struct lost_output_row {
    char const *program;
    char const *name;
    run_options given;
    std::string before{};
    int kept = 0;
    int lost = 1;
    bool copies = false;
};

// Built when a test asks, once the runner knows the programs' C library.
inline std::vector<lost_output_row> lost_output_rows()
{
    return {
        {.program = FORMATTOUR, .name = "nothing_typed", .given = {.input = ""}},
        {.program = FIXEDREPORT, .name = "nothing_typed", .given = {.input = ""}},
        {.program = NUMBERREPORT, .name = "a_number", .given = {.input = "6.5\n"}},
        {.program = NUMBERREPORT, .name = "no_number", .given = {.input = "abc\n"}, .kept = 1},
        // The prompt lost, then the read failed: both causes, the write's last.
        {.program = NUMBERREPORT,
         .name = "a_folder",
         .given = {.input_path = "/"},
         .before = scanf_error("numberreport", "Is a directory"),
         .kept = 1},
        {.program = CHARECHO, .name = "a_line", .given = {.input = "hello\n"}},
        {.program = CHARECHO, .name = "more_than_a_buffer", .given = {.input = random_bytes()}},
        // A closed output is no file that the input could be.
        {.program = CHARECHO, .name = "a_file", .given = {.input_path = "src"}},
        {.program = FILECOPY, .name = "a_copy", .given = {.input = "src dst\n"}, .lost = 0, .copies = true},
        // The cause of a lost prompt is the failed write's, not that of a
        // message written after it.
        {.program = FILECOPY,
         .name = "no_such_source",
         .given = {.input = "nosuch dst\n"},
         .before = "filecopy: nosuch: No such file or directory\n",
         .kept = 1},
    };
}

// The row's run options, in folder, which it makes ready.
inline run_options given_in(lost_output_row const &row, scratch_folder const &folder)
{
    write_file(folder.file("src"), every_byte_value());
    run_options options = row.given;
    if (!options.input_path.empty() && options.input_path.front() != '/')
        options.input_path = folder.file(options.input_path);
    options.directory = folder.path();
    return options;
}

// A way of losing standard output: into a full device or a closed
// descriptor, with the buffering that the program chose; or into a full
// device line-buffered or unbuffered from outside (stdbuf's), where a later
// flush succeeds after the failed write: only the error indicator remembers
// it, and only the failed write's errno its cause, whatever ran since.
struct lost_output_way {
    char const *name;
    char const *output_path;
    bool close_output;
    char const *buffering;
    char const *cause;
};
inline lost_output_way const as_the_program_buffers[] = {
    // coreutils tests/misc/io-errors.sh; tests/misc/close-stdout.sh (cat >&-)
    {"full_device", "/dev/full", false, "", "No space left on device"},
    {"closed_descriptor", "", true, "", "Bad file descriptor"},
};
inline lost_output_way const buffered_from_outside[] = {
    {"full_device_line_buffered", "/dev/full", false, "L", "No space left on device"},
    {"full_device_unbuffered", "/dev/full", false, "0", "No space left on device"},
};

// Every row of program, each of the ways.
inline void expect_lost_output_reported(char const *program, std::span<lost_output_way const> ways)
{
    for (auto const &row : lost_output_rows()) {
        if (std::string(row.program) != program)
            continue;
        for (auto const &way : ways) {
            scratch_folder const folder;
            run_options options = given_in(row, folder);
            options.output_path = way.output_path;
            options.close_output = way.close_output;
            options.output_buffering = way.buffering;
            auto const result = run(program, options);
            std::string const where = std::string(row.name) + ", " + way.name;
            EXPECT_EQ(diagnostic(result.err), diagnostic(row.before + write_error(program, way.cause))) << where;
            EXPECT_EQ(result.status, row.lost) << where;
            if (row.copies) {
                EXPECT_TRUE(read_file(folder.file("dst")) == every_byte_value()) << where << ": dst is not src";
            }
        }
    }
}
