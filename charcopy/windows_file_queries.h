// The queries of a file's kind and identity that a file system answers,
// apart from the rest of the Windows platform code so that the tests can
// stand in for other file systems.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

DWORD query_file_type(HANDLE handle);
BOOL query_standard_info(HANDLE handle, FILE_STANDARD_INFO &information);
BOOL query_file_id(HANDLE handle, FILE_ID_INFO &id);
BOOL query_file_index(HANDLE handle, BY_HANDLE_FILE_INFORMATION &information);
