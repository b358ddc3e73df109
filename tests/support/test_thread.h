// A thread of a test: joined however the test ends, should it unwind while
// the thread runs (a std::thread still joinable then ends the test
// program), and what the thread throws a failure of the test that says so,
// not an end of the test program.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <thread>
#include <utility>

class test_thread {
public:
    template <typename Work>
    test_thread(std::string what, Work work)
        : thread_([what = std::move(what), work = std::move(work)]() mutable {
              try {
                  work();
              } catch (std::exception const &error) {
                  ADD_FAILURE() << what << ": " << error.what();
              }
          })
    {
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::jthread thread_;
};
