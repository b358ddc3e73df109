// Stand-ins for the file systems' own queries of charcopy/windows_file_queries.cpp,
// linked in its place into builds of the programs for the tests. FILE_SYSTEM
// names the file system stood in for: 1, one without 128-bit file IDs (FAT,
// exFAT, many network shares, every volume of Windows 7); 2, one whose IDs
// are all zero; 3, one without any file identity.
#include "charcopy/windows_file_queries.h"

#include <cstring>

BOOL query_file_id(HANDLE handle, FILE_ID_INFO &id)
{
    if (FILE_SYSTEM == 1 || FILE_SYSTEM == 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL const found = GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id);
    std::memset(&id.FileId, 0, sizeof id.FileId);
    return found;
}

BOOL query_file_index(HANDLE handle, BY_HANDLE_FILE_INFORMATION &information)
{
    if (FILE_SYSTEM == 3) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    return GetFileInformationByHandle(handle, &information);
}
