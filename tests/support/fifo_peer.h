// The far end of a FIFO while a program has the other: a thread that opens
// it (waiting for the program's end, as an open of a FIFO does), does its
// part with the descriptor and closes it. A writer's part is pieces of
// bytes, each followed by a pause.
#pragma once

#include <fcntl.h>
#include <unistd.h>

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
        : thread_([path = std::move(path), flags, part = std::move(part), late] {
              std::this_thread::sleep_for(late);
              int const descriptor = ::open(path.c_str(), flags);
              if (descriptor >= 0) {
                  part(descriptor);
                  ::close(descriptor);
              }
          })
    {
    }
    fifo_peer(fifo_peer const &) = delete;
    fifo_peer &operator=(fifo_peer const &) = delete;
    ~fifo_peer() { join(); }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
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
