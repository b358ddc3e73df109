#include "charcopy/windows_file_queries.h"

BOOL query_file_id(HANDLE handle, FILE_ID_INFO &id)
{
    return GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id);
}

BOOL query_file_index(HANDLE handle, BY_HANDLE_FILE_INFORMATION &information)
{
    return GetFileInformationByHandle(handle, &information);
}
