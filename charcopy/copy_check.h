// Whether a copy may go ahead, told from the identities of the open files
// involved alone: no system call, the same on every platform.
#pragma once

// closed: a standard stream with no file behind it. unknown: a file whose
// identity cannot be told. pipe: emptied by reading it (on POSIX also a FIFO
// or a socket). other: a device or a terminal.
enum class file_kind { unknown, closed, regular, directory, pipe, other };

// The file's volume (device) and its index (inode) on it. On Windows the
// index is the 128-bit file ID, or where a file system has none, the 64-bit
// file index (index_bits 64); a file with neither has no index (index_bits
// 0). A volume of 0 is one that cannot be told: Windows gives it to a handle
// that it cannot place on a volume (Wine to one inherited from a Linux
// process).
struct file_identity {
    file_kind kind = file_kind::unknown;
    int error = 0; // unknown: the C library's cause, or 0 where it has none
    int index_bits = 0;
    unsigned long long volume = 0;
    unsigned long long index[2] = {};
    unsigned permissions = 0600; // for a new copy of it; owner only where unread
};

enum class one_file { no, yes, unknown };

// Whether two open files are one. Files of different kinds are not, nor is
// a closed stream any file; files that cannot be told apart may be, but for
// devices, on which nothing is truncated or read back.
one_file is_one_file(file_identity const &a, file_identity const &b);

// The same, where both are, or may be, of the given kind; otherwise no.
one_file is_one_file_of_kind(file_kind kind, file_identity const &a, file_identity const &b);

// Whether the verdict unknown comes from this file: it has no identity to
// compare.
inline bool untold(file_identity const &file) { return file.index_bits == 0; }
