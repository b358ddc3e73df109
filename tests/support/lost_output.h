// Standard output lost, as a program that writes text meets it: into a full
// device or a closed descriptor, and into a full device line-buffered or
// unbuffered, where a later flush succeeds after the failed write (only the
// error indicator remembers it, and only the failed write's errno its
// cause, whatever ran since). The program says so, naming the cause, and
// ends with status 1.
#pragma once

#include "runner.h"

#include <gtest/gtest.h>

#include <string>

inline std::string write_error(char const *program, char const *cause)
{
    return program_name(program) + ": write error: " + cause + "\n";
}

inline void expect_lost_output_reported(char const *program, std::string const &input)
{
    struct {
        run_options options;
        char const *cause;
    } const cases[] = {
        {{.input = input, .output_path = "/dev/full"}, "No space left on device"},
        {{.input = input, .close_output = true}, "Bad file descriptor"},
    };
    for (auto const &c : cases) {
        auto const result = run(program, c.options);
        EXPECT_EQ(diagnostic(result.err), diagnostic(write_error(program, c.cause))) << input;
        EXPECT_EQ(result.status, 1) << input;
    }
}

inline void expect_lost_output_reported_line_buffered_or_unbuffered(char const *program, std::string const &input)
{
    for (char const *buffering : {"L", "0"}) {
        auto const result = run(program, {.input = input, .output_path = "/dev/full", .output_buffering = buffering});
        EXPECT_EQ(result.err, write_error(program, "No space left on device")) << input << buffering;
        EXPECT_EQ(result.status, 1) << input << buffering;
    }
}
