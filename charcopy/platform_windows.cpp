#include "charcopy/platform.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "charcopy/windows_file_queries.h"

namespace {

// The 128-bit file ID, or where it is missing or zero (FAT, exFAT, many
// network shares, Windows 7), the 64-bit file index, which such file
// systems keep unique on their volume; each with its volume serial number.
file_identity identity_on_disk(HANDLE handle, file_kind kind)
{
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

} // namespace

// Only a file on a disk has an identity. No name opens the anonymous pipe
// of a standard input on Windows; under Wine, the Linux names that might
// (Z:\dev\stdin, Z:\proc\self\fd\0) are opened by the Wine server and
// name its own standard input, the null device, and Z:\proc\PID\fd\0 opens
// as a pipe, which is then refused as possibly the input.
file_identity identity_of(int descriptor)
{
    HANDLE const handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || handle == reinterpret_cast<HANDLE>(-2))
        return {file_kind::closed};
    switch (query_file_type(handle)) {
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
    if (!query_standard_info(handle, standard))
        return {};
    return identity_on_disk(handle, standard.Directory ? file_kind::directory : file_kind::regular);
}

// Windows has no FIFOs: opening a file by its name never waits.
int open_for_reading(char const *name) { return _open(name, _O_RDONLY | _O_BINARY); }

std::FILE *stream_for_reading(int descriptor) { return _fdopen(descriptor, "rb"); }

// The C runtime hands a name to Windows in the code page of its file calls
// (UTF-8, by the programs' manifest), and Windows puts another character in
// place of a byte sequence that is none there: a name that nobody typed.
std::size_t name_bytes_taken(char const *name)
{
    UINT const code_page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    int length = static_cast<int>(std::strlen(name));
    while (length > 0 && MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, name, length, nullptr, 0) == 0)
        --length;
    return static_cast<std::size_t>(length);
}

// A new file is writable: Windows keeps no permission bits but read-only.
int open_for_writing(char const *name, bool &created, unsigned)
{
    int descriptor = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    created = descriptor >= 0;
    if (descriptor < 0 && errno == EEXIST)
        descriptor = _open(name, _O_WRONLY | _O_BINARY);
    return descriptor;
}

bool truncate_to_empty(int descriptor) { return _chsize(descriptor, 0) == 0; }

std::FILE *binary_stream_for_writing(int descriptor) { return _fdopen(descriptor, "wb"); }

void close_descriptor(int descriptor) { _close(descriptor); }

// A text stream would end the input at its first byte 0x1A and rewrite line
// ends. Only a console keeps it, where control-Z ends the input; any other
// character device (NUL, a serial port) carries bytes as a file does, and
// gets a buffer as a file does: the C library leaves a standard stream on a
// character device unbuffered, one system call a character.
void binary_unless_console(std::FILE *stream)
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
void writes_to_closed_pipes_fail() {}

// The C runtime keeps descriptors 0 to 2 for the standard streams, open or
// not: a file that the program opens never takes one.
bool standard_descriptors_taken() { return true; }
