// Loading a module of the phone at run time and taking its entry points, by name or by ordinal
// (MAKEINTRESOURCEW). The phone's own modules are the only ones there are: "\windows\ossvcs.dll",
// the sound service, is loaded by its full path.
#pragma once

#include <hostce/types.h>

// An entry point of no particular type, cast to its own type by the caller.
typedef void(WINAPI* FARPROC)();

// NULL with ERROR_MOD_NOT_FOUND for a module the phone does not have.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// Each load counts; the module stays until its last FreeLibrary, and a freed handle is stale.
BOOL FreeLibrary(HMODULE hLibModule);
// The entry point, to be cast to its own type; NULL with ERROR_PROC_NOT_FOUND when there is none.
FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName);
#define GetProcAddress GetProcAddressW
