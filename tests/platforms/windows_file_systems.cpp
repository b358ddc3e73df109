// Stand-ins for the file systems' own queries of charcopy/windows_file_queries.cpp,
// linked in its place into builds of the programs for the tests: each asks
// the real query, but where the file system stood in for answers otherwise.
// FILE_SYSTEM names it, as below.
#define query_file_type real_query_file_type
#define query_standard_info real_query_standard_info
#define query_file_id real_query_file_id
#define query_file_index real_query_file_index
#include "charcopy/windows_file_queries.cpp"
#undef query_file_type
#undef query_standard_info
#undef query_file_id
#undef query_file_index

#include <cstring>

namespace {
enum {
    no_file_id,           // no 128-bit file IDs (FAT, exFAT, many network shares, every volume of Windows 7)
    zero_file_id,         // file IDs all zero
    high_file_id,         // file IDs that differ in their high 64 bits alone
    alike_file_index,     // file IDs, and 64-bit file indexes all alike (ReFS's IDs do not fit in 64 bits)
    no_volume,            // file IDs on a volume that cannot be told (serial number 0)
    no_file_id_no_volume, // file indexes alone, on a volume that cannot be told
    no_identity,          // no file identity at all
    unknown_type,         // files of no type that Windows can tell
    no_standard_info      // no standard information of a file
};
}

DWORD query_file_type(HANDLE handle)
{
    if (FILE_SYSTEM == unknown_type) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    return real_query_file_type(handle);
}

BOOL query_standard_info(HANDLE handle, FILE_STANDARD_INFO &information)
{
    if (FILE_SYSTEM == no_standard_info) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    return real_query_standard_info(handle, information);
}

BOOL query_file_id(HANDLE handle, FILE_ID_INFO &id)
{
    if (FILE_SYSTEM == no_file_id || FILE_SYSTEM == no_file_id_no_volume || FILE_SYSTEM == no_identity) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL const found = real_query_file_id(handle, id);
    if (FILE_SYSTEM == no_volume)
        id.VolumeSerialNumber = 0;
    if (FILE_SYSTEM == zero_file_id)
        std::memset(&id.FileId, 0, sizeof id.FileId);
    if (FILE_SYSTEM == high_file_id) {
        std::memcpy(id.FileId.Identifier + 8, id.FileId.Identifier, 8);
        std::memset(id.FileId.Identifier, 0, 8);
    }
    return found;
}

BOOL query_file_index(HANDLE handle, BY_HANDLE_FILE_INFORMATION &information)
{
    if (FILE_SYSTEM == no_identity) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    BOOL const found = real_query_file_index(handle, information);
    if (FILE_SYSTEM == alike_file_index)
        information.nFileIndexHigh = information.nFileIndexLow = 0x5EF5;
    if (FILE_SYSTEM == no_volume || FILE_SYSTEM == no_file_id_no_volume)
        information.dwVolumeSerialNumber = 0;
    return found;
}
