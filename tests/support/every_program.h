// For the tables that must hold a row for each program that the test
// program was built to run (add_process_test's PROGRAMS): a program added
// to the project without its row fails them.
#pragma once

#include "runner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Fails for each such program that no row of rows runs.
template <typename Rows> void expect_a_row_for_every_program(Rows const &rows)
{
    std::set<std::string> covered;
    for (auto const &row : rows)
        covered.insert(program_name(row.program));
    for (auto const &program : tested_programs())
        EXPECT_TRUE(covered.contains(program)) << program << " has no row";
}
