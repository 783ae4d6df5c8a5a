// Tagged memory blocks: every block handed out by a platform call records the allocator family
// that made it, so a free through the wrong family's routine is caught.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hostce {

enum class AllocFamily : uint32_t {
    Local = 1,      // LocalAlloc / LocalFree
    Heap = 2,       // HeapAlloc / HeapFree on the process heap
    SysString = 3,  // SysAllocString / SysFreeString
    Mapi = 4,       // MAPIAllocateBuffer / MAPIFreeBuffer
    CoTask = 5,     // CoTaskMemAlloc / CoTaskMemFree
};

// A zero-filled block of at least one byte; null when it cannot be had.
void* AllocBlock(AllocFamily family, size_t bytes);
// Resizes keeping the content; new bytes are zero. Null (the old block intact) on failure.
void* ReallocBlock(AllocFamily family, void* block, size_t bytes);
// Frees a block of this family. A null block is fine. A block of another family, or one that is
// no block at all, is refused (false) and aborts the program when built with HOSTCE_STRICT_ALLOC.
bool FreeBlock(AllocFamily family, void* block);
// The size asked for, or 0 for a block that is not of this family.
size_t BlockSize(AllocFamily family, const void* block);
bool IsBlockOf(AllocFamily family, const void* block);

}  // namespace hostce
