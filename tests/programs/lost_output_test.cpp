// Every program with its standard output lost, each way (the table:
// support/lost_output.h). The tests stand in each program's own suites,
// where the targets that cannot set a program's buffering from outside
// leave out the _with_preloaded_buffering ones.
#include "every_program.h"
#include "lost_output.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(every_program, has_a_row_of_lost_output) { expect_a_row_for_every_program(lost_output_rows()); }

// And a test that runs its rows each way: in its own suite (filecopy's in its
// folder's), and in its suite with its buffering preloaded.
TEST(every_program, has_its_tests_of_lost_output)
{
    std::set<std::string> suites;
    auto const &unit = *testing::UnitTest::GetInstance();
    for (int i = 0; i < unit.total_test_suite_count(); ++i)
        suites.insert(unit.GetTestSuite(i)->name());
    for (auto const &program : tested_programs()) {
        EXPECT_TRUE(suites.contains(program) || suites.contains(program + "_folder")) << program;
        EXPECT_TRUE(suites.contains(program + "_with_preloaded_buffering")) << program;
    }
}

TEST(formattour, lost_output_is_reported_with_status_1)
{
    expect_lost_output_reported(FORMATTOUR, as_the_program_buffers);
}

TEST(formattour_with_preloaded_buffering, lost_output_is_reported_line_buffered_or_unbuffered)
{
    expect_lost_output_reported(FORMATTOUR, buffered_from_outside);
}

TEST(fixedreport, reports_lost_output_with_status_1)
{
    expect_lost_output_reported(FIXEDREPORT, as_the_program_buffers);
}

TEST(fixedreport_with_preloaded_buffering, reports_lost_output_line_buffered_or_unbuffered)
{
    expect_lost_output_reported(FIXEDREPORT, buffered_from_outside);
}

TEST(numberreport, reports_lost_output_with_status_1)
{
    expect_lost_output_reported(NUMBERREPORT, as_the_program_buffers);
}

TEST(numberreport_with_preloaded_buffering, reports_lost_output_line_buffered_or_unbuffered)
{
    expect_lost_output_reported(NUMBERREPORT, buffered_from_outside);
}

TEST(charecho, reports_lost_output_with_status_1) { expect_lost_output_reported(CHARECHO, as_the_program_buffers); }

TEST(charecho_with_preloaded_buffering, reports_a_full_device_line_buffered_or_unbuffered)
{
    expect_lost_output_reported(CHARECHO, buffered_from_outside);
}

// (In the suite of filecopy's tests in a folder of their own, as before.)
TEST(filecopy_folder, lost_standard_output_does_not_change_the_status)
{
    expect_lost_output_reported(FILECOPY, as_the_program_buffers);
}

TEST(filecopy_with_preloaded_buffering, lost_standard_output_line_buffered_or_unbuffered)
{
    expect_lost_output_reported(FILECOPY, buffered_from_outside);
}

} // namespace
