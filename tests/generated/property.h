// Properties over generated inputs (RapidCheck), checked by GoogleTest.
//
// Each run checks the same cases, from a fixed seed: fewer where every run
// of a program is emulated (Wine, qemu-user or a memory checker in front of
// it). PROPERTY_CASES in the environment asks for another number of cases,
// many more for a longer search. A failure shows the smallest input found,
// as RapidCheck shrinks it, with the command that runs it again; RC_PARAMS,
// as RapidCheck reads it, reproduces it (reproduce=...) and overrides the
// rest.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// The number of cases to check.
int property_cases(int natively, int emulated);

// A shell command that gives input to words in a folder: what a failure
// shows, to be run again by hand.
std::string command_line(std::vector<std::string> const &words, std::string const &input, bool from_a_file);

template <typename Property> void check_property(Property &&property, int natively, int emulated)
{
    auto const *test = testing::UnitTest::GetInstance()->current_test_info();
    rc::detail::TestMetadata metadata;
    metadata.id = std::string(test->test_suite_name()) + "/" + test->name();
    metadata.description = test->name();
    // Read once, at the first property of the process.
    static bool const asked = std::getenv("RC_PARAMS") != nullptr;
    if (!asked)
        setenv("RC_PARAMS", "seed=20261217", 0);
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    if (!asked)
        params.maxSuccess = property_cases(natively, emulated);
    auto const result =
        rc::detail::checkProperty(rc::detail::toProperty(std::forward<Property>(property)), metadata, params);
    std::ostringstream message;
    rc::detail::printResultMessage(result, message);
    if (!result.template is<rc::detail::SuccessResult>())
        ADD_FAILURE() << message.str();
    else
        std::cout << message.str() << "\n";
}
