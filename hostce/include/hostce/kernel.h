// Core kernel services of the phone: the thread's last error, local and process-heap memory, and
// closing a kernel handle.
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
