#include "charcopy/platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

file_identity identity_of(struct stat const &info)
{
    file_kind const kind = S_ISREG(info.st_mode)                              ? file_kind::regular
                           : S_ISDIR(info.st_mode)                            ? file_kind::directory
                           : S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? file_kind::pipe
                                                                              : file_kind::other;
    return {kind,
            0,
            64,
            static_cast<unsigned long long>(info.st_dev),
            {static_cast<unsigned long long>(info.st_ino)},
            static_cast<unsigned>(info.st_mode & 0777)};
}

} // namespace

file_identity identity_of(int descriptor)
{
    struct stat info;
    if (fstat(descriptor, &info) != 0)
        return {errno == EBADF ? file_kind::closed : file_kind::unknown, errno};
    return identity_of(info);
}

int open_for_reading(char const *name) { return open(name, O_RDONLY | O_NONBLOCK); }

// Blocking again, and ready to be read: a FIFO is read once a writer has
// come, as if its open had waited for one.
std::FILE *stream_for_reading(int descriptor)
{
    int const flags = fcntl(descriptor, F_GETFL);
    if (flags == -1 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1)
        return nullptr;
    pollfd ready = {descriptor, POLLIN, 0};
    if (poll(&ready, 1, -1) == -1)
        return nullptr;
    return fdopen(descriptor, "rb");
}

// A POSIX file name is bytes.
std::size_t name_bytes_taken(char const *name) { return std::strlen(name); }

int open_for_writing(char const *name, bool &created, unsigned permissions)
{
    int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, static_cast<mode_t>(permissions));
    created = descriptor >= 0;
    if (descriptor < 0 && errno == EEXIST)
        descriptor = open(name, O_WRONLY);
    return descriptor;
}

bool truncate_to_empty(int descriptor) { return ftruncate(descriptor, 0) == 0; }

std::FILE *binary_stream_for_writing(int descriptor) { return fdopen(descriptor, "wb"); }

void close_descriptor(int descriptor) { close(descriptor); }

// POSIX streams carry bytes unchanged in every mode.
void binary_unless_console(std::FILE *) {}

void writes_to_closed_pipes_fail() { std::signal(SIGPIPE, SIG_IGN); }

// The lowest free descriptor is the one found closed: those below it are
// open by then.
bool standard_descriptors_taken()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor)
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF &&
            open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY) != descriptor)
            return false;
    return true;
}
