// What the copy programs need beyond <cstdio>, in one form for POSIX and
// Windows: the unlocked character calls, binary mode for a standard stream,
// writes to a closed pipe that fail instead of ending the program, the
// identity of an open file, and an output file that is checked before it is
// truncated.
#pragma once

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// closed: a standard stream with no file behind it. unknown: a file whose
// identity cannot be told. pipe: emptied by reading it (on POSIX also a FIFO
// or a socket). other: a device or a terminal.
enum class file_kind { unknown, closed, regular, directory, pipe, other };

// The file's volume (device) and its index (inode) on it. On Windows the
// index is the 128-bit file ID, or where a file system has none, the 64-bit
// file index with the 32-bit volume serial number (index_bits 64); a file
// with neither has no index (index_bits 0).
struct file_identity {
    file_kind kind = file_kind::unknown;
    int error = 0; // unknown: the C library's cause, or 0 where it has none
    int index_bits = 0;
    unsigned long long volume = 0;
    unsigned long long index[2] = {};
};

// Whether a file is of a kind, or may be: its identity cannot be told.
inline bool may_be(file_identity const &file, file_kind kind)
{
    return file.kind == kind || file.kind == file_kind::unknown;
}

enum class one_file { no, yes, unknown };

// Whether two open files are one. Files of different kinds are not, nor is
// a closed stream any file; files that cannot be told apart may be, but for
// devices, on which nothing is truncated or read back.
inline one_file is_one_file(file_identity const &a, file_identity const &b)
{
    if (a.kind == file_kind::closed || b.kind == file_kind::closed)
        return one_file::no;
    if (a.kind == file_kind::unknown || b.kind == file_kind::unknown)
        return one_file::unknown;
    if (a.kind != b.kind)
        return one_file::no;
    if (a.index_bits == 0 || b.index_bits == 0)
        return a.kind == file_kind::other ? one_file::no : one_file::unknown;
    // A volume of zero is none: Windows gives it to a handle that it cannot
    // place on a volume (Wine to one inherited from a Linux process).
    if ((a.volume == 0) != (b.volume == 0))
        return one_file::unknown;
    // Both forms of a Windows volume serial number share their low 32 bits.
    if (a.index_bits != b.index_bits)
        return (a.volume & 0xffffffff) != (b.volume & 0xffffffff) ? one_file::no : one_file::unknown;
    return a.volume == b.volume && a.index[0] == b.index[0] && a.index[1] == b.index[1] ? one_file::yes : one_file::no;
}

#ifdef _WIN32

#define getchar_unlocked _getchar_nolock
#define putchar_unlocked _putchar_nolock
#define getc_unlocked _getc_nolock
#define putc_unlocked _putc_nolock

// A build for the tests may stand in for another file system: 1, one
// without 128-bit file IDs; 2, one whose IDs are all zero; 3, one without any
// file identity.
#ifndef FILE_SYSTEM_FOR_TESTS
#define FILE_SYSTEM_FOR_TESTS 0
#endif

inline BOOL query_file_id(HANDLE handle, FILE_ID_INFO &id)
{
    if (FILE_SYSTEM_FOR_TESTS == 1 || FILE_SYSTEM_FOR_TESTS == 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL const found = GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id);
    if (FILE_SYSTEM_FOR_TESTS == 2)
        std::memset(&id.FileId, 0, sizeof id.FileId);
    return found;
}

inline BOOL query_file_index(HANDLE handle, BY_HANDLE_FILE_INFORMATION &information)
{
    if (FILE_SYSTEM_FOR_TESTS == 3) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    return GetFileInformationByHandle(handle, &information);
}

// Only a file on a disk has an identity: its volume serial number and file
// ID, which are unique together on every file system (ReFS included); where
// the ID is missing or zero (FAT, exFAT, many network shares, Windows 7),
// the file index, which such file systems keep unique on their volume.
inline file_identity identity_of(int descriptor)
{
    HANDLE const handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2))
        return {file_kind::closed};
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        return {file_kind::pipe};
    case FILE_TYPE_CHAR:
        return {file_kind::other};
    default:
        return {GetLastError() == NO_ERROR ? file_kind::other : file_kind::unknown};
    }
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
        return {};
    file_kind const kind = standard.Directory ? file_kind::directory : file_kind::regular;

    FILE_ID_INFO id;
    unsigned long long index[2];
    if (query_file_id(handle, id)) {
        std::memcpy(index, id.FileId.Identifier, sizeof index);
        if (index[0] != 0 || index[1] != 0)
            return {kind, 0, 128, id.VolumeSerialNumber, {index[0], index[1]}};
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (query_file_index(handle, information))
        return {kind,
                0,
                64,
                information.dwVolumeSerialNumber,
                {static_cast<unsigned long long>(information.nFileIndexHigh) << 32 | information.nFileIndexLow}};
    return {kind}; // a file that cannot be told apart from another
}

// A new file, or an existing one opened as it is, so that it can be told
// apart before its contents are lost; -1 and errno when neither opens.
inline int open_for_writing(char const *name, bool &created)
{
    int descriptor = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    created = descriptor >= 0;
    if (descriptor < 0 && errno == EEXIST)
        descriptor = _open(name, _O_WRONLY | _O_BINARY);
    return descriptor;
}

inline bool truncate_to_empty(int descriptor) { return _chsize(descriptor, 0) == 0; }

inline std::FILE *binary_stream_for_writing(int descriptor) { return _fdopen(descriptor, "wb"); }

inline void close_descriptor(int descriptor) { _close(descriptor); }

// A text stream would end the input at its first byte 0x1A and rewrite line
// ends. Only a console keeps it, where control-Z ends the input; any other
// character device (NUL, a serial port) carries bytes as a file does, and
// gets a buffer as a file does: the C library leaves a standard stream on a
// character device unbuffered, one system call a character.
inline void binary_unless_console(std::FILE *stream)
{
    HANDLE const handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode;
    if (GetConsoleMode(handle, &mode))
        return;
    _setmode(_fileno(stream), _O_BINARY);
    if (GetFileType(handle) == FILE_TYPE_CHAR)
        std::setvbuf(stream, nullptr, _IOFBF, BUFSIZ);
}

// Windows has no SIGPIPE: a write to a closed pipe always fails.
inline void writes_to_closed_pipes_fail() {}

#else

inline file_identity identity_of(int descriptor)
{
    struct stat info;
    if (fstat(descriptor, &info) != 0)
        return {errno == EBADF ? file_kind::closed : file_kind::unknown, errno};
    file_kind const kind = S_ISREG(info.st_mode)                              ? file_kind::regular
                           : S_ISDIR(info.st_mode)                            ? file_kind::directory
                           : S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? file_kind::pipe
                                                                              : file_kind::other;
    return {kind, 0, 64, static_cast<unsigned long long>(info.st_dev), {static_cast<unsigned long long>(info.st_ino)}};
}

// A new file, or an existing one opened as it is, so that it can be told
// apart before its contents are lost; -1 and errno when neither opens. A
// symbolic link that leads nowhere is not followed.
inline int open_for_writing(char const *name, bool &created)
{
    int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    created = descriptor >= 0;
    if (descriptor < 0 && errno == EEXIST)
        descriptor = open(name, O_WRONLY);
    return descriptor;
}

inline bool truncate_to_empty(int descriptor) { return ftruncate(descriptor, 0) == 0; }

inline std::FILE *binary_stream_for_writing(int descriptor) { return fdopen(descriptor, "wb"); }

inline void close_descriptor(int descriptor) { close(descriptor); }

// POSIX streams carry bytes unchanged in every mode.
inline void binary_unless_console(std::FILE *) {}

inline void writes_to_closed_pipes_fail() { std::signal(SIGPIPE, SIG_IGN); }

#endif

inline file_identity identity_of(std::FILE *stream) { return identity_of(fileno(stream)); }
