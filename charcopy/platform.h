// What the copy programs need beyond <cstdio>, in one form for POSIX and
// Windows: the unlocked character calls, binary mode for a standard stream,
// writes to a closed pipe that fail instead of ending the program, and the
// identity of a file.
#pragma once

#include <cstdio>

#ifdef _WIN32
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#endif

// A pipe (on POSIX also a FIFO or a socket) is emptied by reading it; other
// is a device or a terminal; unknown is a file whose identity cannot be told.
enum class file_kind { unknown, regular, directory, pipe, other };

// The file's volume (device) and its index (inode) on it, which is 128 bits
// wide on Windows.
struct file_identity {
    file_kind kind = file_kind::unknown;
    unsigned long long volume = 0;
    unsigned long long index[2] = {};
};

inline bool same_file(file_identity const &a, file_identity const &b)
{
    return a.kind != file_kind::unknown && a.kind == b.kind && a.volume == b.volume && a.index[0] == b.index[0] &&
           a.index[1] == b.index[1];
}

#ifdef _WIN32

#define getchar_unlocked _getchar_nolock
#define putchar_unlocked _putchar_nolock
#define getc_unlocked _getc_nolock
#define putc_unlocked _putc_nolock

// Only a file on a disk has an identity: its volume serial number and file
// ID, which are unique together on every file system (ReFS included).
inline file_identity identity_of(HANDLE handle)
{
    FILE_STANDARD_INFO standard;
    FILE_ID_INFO id;
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
        !GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id))
        return {};
    file_identity identity{standard.Directory ? file_kind::directory : file_kind::regular, id.VolumeSerialNumber};
    std::memcpy(identity.index, id.FileId.Identifier, sizeof identity.index);
    return identity;
}

inline file_identity identity_of(std::FILE *stream)
{
    return identity_of(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// The file that a name leads to, links followed; opened for no access at all.
inline file_identity identity_of(char const *name)
{
    HANDLE const handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    file_identity const identity = identity_of(handle);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return identity;
}

// A text stream would end the input at its first byte 0x1A and rewrite line
// ends. At a console the stream stays text, where Ctrl-Z ends the input.
inline void binary_unless_console(std::FILE *stream)
{
    if (!_isatty(_fileno(stream)))
        _setmode(_fileno(stream), _O_BINARY);
}

// Windows has no SIGPIPE: a write to a closed pipe always fails.
inline void writes_to_closed_pipes_fail() {}

#else

inline file_identity identity_of(struct stat const &info)
{
    file_kind const kind = S_ISREG(info.st_mode)                              ? file_kind::regular
                           : S_ISDIR(info.st_mode)                            ? file_kind::directory
                           : S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? file_kind::pipe
                                                                              : file_kind::other;
    return {kind, static_cast<unsigned long long>(info.st_dev), {static_cast<unsigned long long>(info.st_ino)}};
}

inline file_identity identity_of(std::FILE *stream)
{
    struct stat info;
    return fstat(fileno(stream), &info) == 0 ? identity_of(info) : file_identity{};
}

// The file that a name leads to, links followed.
inline file_identity identity_of(char const *name)
{
    struct stat info;
    return stat(name, &info) == 0 ? identity_of(info) : file_identity{};
}

// POSIX streams carry bytes unchanged in every mode.
inline void binary_unless_console(std::FILE *) {}

inline void writes_to_closed_pipes_fail() { std::signal(SIGPIPE, SIG_IGN); }

#endif
