// The far end of a FIFO while a program has the other: a thread that opens
// it (waiting for the program's end, as an open of a FIFO does), does its
// part with the descriptor and closes it. A writer's part is pieces of
// bytes, each followed by a pause.
#pragma once

#include "test_thread.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct fifo_piece {
    std::string bytes;
    std::chrono::milliseconds pause_after{};
};

class fifo_peer {
public:
    // Opens path with flags (O_RDONLY or O_WRONLY) once late has passed,
    // and hands the descriptor to part; does nothing where the open fails.
    fifo_peer(std::string path, int flags, std::function<void(int)> part, std::chrono::milliseconds late = {})
        : path_(std::move(path)), flags_(flags), anchor_(::open(path_.c_str(), O_PATH | O_CLOEXEC)),
          thread_("the far end of " + path_, [this, part = std::move(part), late] {
              struct mark_done {
                  std::atomic<bool> &done;
                  ~mark_done() { done = true; }
              } const mark{done_};
              // A program that has left makes a write fail, not end the test.
              sigset_t pipe_signal;
              sigemptyset(&pipe_signal);
              sigaddset(&pipe_signal, SIGPIPE);
              pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
              std::this_thread::sleep_for(late);
              int const descriptor = ::open(path_.c_str(), flags_);
              if (descriptor >= 0) {
                  part(descriptor);
                  ::close(descriptor);
              }
          })
    {
    }
    fifo_peer(fifo_peer const &) = delete;
    fifo_peer &operator=(fifo_peer const &) = delete;
    ~fifo_peer()
    {
        join();
        if (anchor_ >= 0)
            ::close(anchor_);
    }
    // Once the program under test has ended: a peer still waiting to open
    // the FIFO, which the program never opened (or a test that unwinds
    // before it ran), is let through by an end opened and closed at once
    // without waiting, and then finds the FIFO empty or gone. Until the
    // peer has opened, an end opened too early is opened again. The FIFO is
    // reached through a descriptor of its own taken at the start, so that a
    // test that has moved or removed it cannot leave the peer waiting.
    void join()
    {
        std::string const fifo = anchor_ >= 0 ? "/proc/self/fd/" + std::to_string(anchor_) : path_;
        while (!done_) {
            int const other = ::open(fifo.c_str(), (flags_ == O_WRONLY ? O_RDONLY : O_WRONLY) | O_NONBLOCK);
            if (other >= 0)
                ::close(other);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        thread_.join();
    }

private:
    std::string path_;
    int flags_;
    int anchor_; // O_PATH, the FIFO itself whatever its name becomes
    std::atomic<bool> done_ = false;
    test_thread thread_;
};

// A writer's part: each piece in turn, then its pause.
inline std::function<void(int)> writing(std::vector<fifo_piece> pieces)
{
    return [pieces = std::move(pieces)](int descriptor) {
        for (auto const &piece : pieces) {
            [[maybe_unused]] auto const n = ::write(descriptor, piece.bytes.data(), piece.bytes.size());
            std::this_thread::sleep_for(piece.pause_after);
        }
    };
}
