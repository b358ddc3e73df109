// A C runtime that cannot make a stream of a descriptor to write (out of
// streams): forced ahead of the platform code's own includes in a build of
// filecopy for the tests, it stands in for _fdopen there.
#pragma once

#include <cerrno>
#include <cstdio>

inline std::FILE *fallible_fdopen(int descriptor, char const *mode)
{
    if (mode[0] == 'w') {
        errno = EMFILE;
        return nullptr;
    }
    return _fdopen(descriptor, mode);
}
#define _fdopen fallible_fdopen
