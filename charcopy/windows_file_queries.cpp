/*
 * Forwards each query to one Win32 call and leaves its result and last error for the caller.
 */
#include "charcopy/windows_file_queries.h"

// FILE_TYPE_UNKNOWN can also mean failure: only GetLastError tells which.
DWORD query_file_type(HANDLE handle) { return GetFileType(handle); }

BOOL query_standard_info(HANDLE handle, FILE_STANDARD_INFO &information)
{
    return GetFileInformationByHandleEx(handle, FileStandardInfo, &information, sizeof information);
}

BOOL query_file_id(HANDLE handle, FILE_ID_INFO &id)
{
    return GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id);
}

BOOL query_file_index(HANDLE handle, BY_HANDLE_FILE_INFORMATION &information)
{
    // information is filled only where this returns nonzero.
    return GetFileInformationByHandle(handle, &information);
}
