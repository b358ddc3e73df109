// What the copy programs need beyond <cstdio>, one source for each platform
// behind this header, chosen by the build: the identity of an open file, a
// source that is checked before it is waited on, an output file that is
// checked before it is truncated, names that the system takes as they are,
// binary mode for a standard stream, writes to a closed pipe that fail
// instead of ending the program, and standard descriptors that no file of
// the program's can take.
#pragma once

#include <cstddef>
#include <cstdio>

#include "charcopy/copy_check.h"

#ifdef _WIN32
// The unlocked character calls under their POSIX names.
#define getchar_unlocked _getchar_nolock
#define putchar_unlocked _putchar_nolock
#define getc_unlocked _getc_nolock
#define putc_unlocked _putc_nolock
#endif

file_identity identity_of(int descriptor);
inline file_identity identity_of(std::FILE *stream) { return identity_of(fileno(stream)); }

// A file opened for reading without waiting (a FIFO waits for a writer),
// so that it can be told apart first; -1 and errno where it cannot be.
// Its stream then reads as any other, waiting for a FIFO's writer;
// nullptr and errno where it cannot be made.
int open_for_reading(char const *name);
std::FILE *stream_for_reading(int descriptor);

// How many bytes at the start of a name the system takes as they are: all
// of them, or up to the first that a file name would be changed at
// (Windows turns what is not in its code page into another character).
std::size_t name_bytes_taken(char const *name);

// A new file with the given permissions (less the umask), or an existing
// one opened as it is, so that it can be told apart before its contents are
// lost; -1 and errno when neither opens. A symbolic link that leads nowhere
// is not followed. Never descriptor 0, 1 or 2.
int open_for_writing(char const *name, bool &created, unsigned permissions);
bool truncate_to_empty(int descriptor);
std::FILE *binary_stream_for_writing(int descriptor);
void close_descriptor(int descriptor);

// A standard stream that is not a console carries bytes unchanged.
void binary_unless_console(std::FILE *stream);

// A reader that leaves makes a write fail, rather than ending the program.
void writes_to_closed_pipes_fail();

// A standard descriptor that is closed at start is opened on the null
// device, the wrong way round, so that using it still fails (EBADF) and no
// file that the program opens takes its place; false where one cannot be.
bool standard_descriptors_taken();
