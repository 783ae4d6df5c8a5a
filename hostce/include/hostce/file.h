// The phone's files: C streams and Win32 file calls over phone paths ("\windows\x.dat"), which live
// in the device's fs/ folder, matched case-insensitively and never reaching outside it.
#pragma once

#include <hostce/types.h>
#include <cstdio>

// C streams. Modes as the runtime takes them ("rb", "wb", "ab", "r+b", "w+b"); the stream is an
// ordinary FILE* for fread, fwrite, fseek, ftell, fflush and fclose. A write error shows in fwrite's
// count, or at the latest in fflush's or fclose's result. Null with the last error set on failure.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

DWORD GetFileAttributesW(const WCHAR* path);
BOOL DeleteFileW(const WCHAR* path);
// Fails with ERROR_ALREADY_EXISTS when the new name exists, as on the phone.
BOOL MoveFileW(const WCHAR* existing, const WCHAR* newName);
// Gives the existing file destination the content of the existing file source, which goes: one
// step, so a reader of destination finds the old content or the new, never none. Both must exist
// (ERROR_FILE_NOT_FOUND otherwise); on failure neither changes.
BOOL DeleteAndRenameFile(const WCHAR* destination, const WCHAR* source);
BOOL CopyFileW(const WCHAR* existing, const WCHAR* newName, BOOL failIfExists);
BOOL CreateDirectoryW(const WCHAR* path, void* securityAttributes);
BOOL RemoveDirectoryW(const WCHAR* path);

#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode, void* securityAttributes, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);

// Directory listing with wildcards ('*' and '?') in the last component.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};
HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);
