// Core kernel services of the phone: the thread's last error, local and process-heap memory,
// starting a program, and closing a kernel handle.
#pragma once

#include <hostce/types.h>

DWORD GetLastError();
void SetLastError(DWORD error);

// Local memory. Every block carries its allocator family: a block from LocalAlloc must be freed with
// LocalFree, and freeing another family's block through it is refused (and aborts in the test build).
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags);
// Returns NULL on success, the block itself when it was refused.
HLOCAL LocalFree(HLOCAL mem);
SIZE_T LocalSize(HLOCAL mem);
// Local blocks never move here: the pointer is the block's address.
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);

// The process heap: its own family, like the local heap.
#define HEAP_ZERO_MEMORY 0x00000008
HANDLE GetProcessHeap();
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem);
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID mem);

// Closes a kernel handle of any kind (file, event, thread, ...). A stale or doubly closed handle
// fails with ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle);

// Starting a program. The phone looks the image name up among its programs: a plain name
// ("tmail.exe", "peghelp", with or without ".exe") or one in "\windows\". The command line reaches
// the program's WinMain as given. Security attributes, start-up information, an environment and a
// current directory are not supported on the phone and must be null; handles are never inherited.
// Fails with ERROR_INVALID_PARAMETER for a missing name or information record or anything that
// must be null, ERROR_FILE_NOT_FOUND for a name that is no program of the phone. The process and
// thread handles are closed with CloseHandle.
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef struct _STARTUPINFOW* LPSTARTUPINFOW;
typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;
BOOL CreateProcessW(LPCWSTR imageName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// The exit code of a started program, STILL_ACTIVE while it runs.
#define STILL_ACTIVE 259
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Threads. A thread runs its routine with its parameter; CREATE_SUSPENDED holds it until
// ResumeThread. Its handle is signalled once the routine has returned and is closed with
// CloseHandle (the thread runs on after its handle is closed). Priorities are accepted and kept,
// the host's scheduler decides.
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);
#define CREATE_SUSPENDED 0x00000004
#define THREAD_PRIORITY_NORMAL 3
#define THREAD_PRIORITY_BELOW_NORMAL 4
#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif
#ifndef WAIT_OBJECT_0
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#endif
#ifndef WAIT_FAILED
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#endif
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
// The previous suspend count, or 0xFFFFFFFF for a bad handle.
DWORD ResumeThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Waits for a thread handle: WAIT_OBJECT_0 once its routine returned, WAIT_TIMEOUT, WAIT_FAILED for
// a handle that is no thread's. The timeout is real time (0 looks without waiting).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Critical sections: a recursive lock of one process.
typedef struct _CRITICAL_SECTION {
    void* lock;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
