// Resources embedded in a program: finding, loading and locking them, string tables, and the
// program's own module.
#pragma once

#include <hostce/types.h>

struct HRSRC__;
typedef HRSRC__* HRSRC;
typedef HANDLE HGLOBAL;

#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_RCDATA MAKEINTRESOURCE(10)

// Names and types are numbers (MAKEINTRESOURCE) or strings, compared without case.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Copies at most bufferMax - 1 characters and a terminator; returns the count copied, 0 when the
// string is missing. bufferMax 0 stores a read-only pointer to the string in the buffer instead.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
#define FindResource FindResourceW
#define LoadString LoadStringW

// The program's module for a null name; another module by its name when it is loaded.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
// The program's path on the phone ("\Program Files\<program>\<program>.exe").
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// The build's embedder lists each program's resources in a table that registers itself when the
// program starts. A kind of 0 is raw data; RT_STRING entries hold one string, named by its id.
struct HostceEmbeddedResource {
    const char16_t* typeName;  // null for a numeric type
    WORD typeId;
    const char16_t* name;  // null for a numeric name
    WORD nameId;
    const unsigned char* data;
    DWORD size;
};
void HostceRegisterResources(const HostceEmbeddedResource* resources, size_t count);
