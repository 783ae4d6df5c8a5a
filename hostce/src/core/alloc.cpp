// Tagged memory blocks and the local and process-heap routines built on them.
#include "core/alloc.h"

#include <hostce/kernel.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hostce {

namespace {

constexpr uint32_t kLiveMagic = 0x56534b42;  // a live block
constexpr uint32_t kDeadMagic = 0x44454144;  // a freed block, to catch most double frees

// The header sits in front of the caller's bytes; 16 bytes keep the block's alignment.
struct BlockHeader {
    uint32_t magic;
    uint32_t family;
    uint64_t size;
};
// HeaderOf and header + 1 both step over exactly this many bytes.
static_assert(sizeof(BlockHeader) == 16);

BlockHeader* HeaderOf(const void* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(BlockHeader));
}

bool Refuse(const char* what, AllocFamily family, const void* block) {
#ifdef HOSTCE_STRICT_ALLOC
    std::fprintf(stderr, "hostce: %s: block %p freed through allocator family %u\n", what, block,
                 static_cast<unsigned>(family));
    std::abort();
#endif
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

}  // namespace

bool IsBlockOf(AllocFamily family, const void* block) {
    if (!block) return false;
    // The header is read from the 16 bytes in front of any non-null pointer, so that memory must
    // be readable; a freed block or one from another family fails the magic or the family test.
    const BlockHeader* header = HeaderOf(block);
    return header->magic == kLiveMagic && header->family == static_cast<uint32_t>(family);
}

void* AllocBlock(AllocFamily family, size_t bytes) {
    // Requests over 2 GiB fail outright. calloc zeroes the bytes, and a request for 0 still gets
    // one byte so the block is a distinct non-null pointer, while size records the 0 that was
    // asked for.
    if (bytes > (size_t(1) << 31)) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + (bytes ? bytes : 1)));
    if (!header) return nullptr;
    header->magic = kLiveMagic;
    header->family = static_cast<uint32_t>(family);
    header->size = bytes;
    return header + 1;
}

void* ReallocBlock(AllocFamily family, void* block, size_t bytes) {
    if (!block) return AllocBlock(family, bytes);
    if (!IsBlockOf(family, block)) {
        Refuse("realloc", family, block);
        return nullptr;
    }
    // The new block is made before the old one is freed, so a failure leaves the old one intact.
    // The copy takes the smaller size and the rest stays zero from calloc. Example: 10 bytes grown
    // to 16 copies 10 and leaves 6 zeros.
    size_t old = HeaderOf(block)->size;
    void* fresh = AllocBlock(family, bytes);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, old < bytes ? old : bytes);
    FreeBlock(family, block);
    return fresh;
}

bool FreeBlock(AllocFamily family, void* block) {
    if (!block) return true;
    BlockHeader* header = HeaderOf(block);
    // The dead magic is tested first, so a second free is reported as a double free rather than as
    // the wrong family; the header is marked dead just before std::free.
    if (header->magic == kDeadMagic) return Refuse("double free", family, block);
    if (!IsBlockOf(family, block)) return Refuse("free", family, block);
    header->magic = kDeadMagic;
    std::free(header);
    return true;
}

size_t BlockSize(AllocFamily family, const void* block) { return IsBlockOf(family, block) ? HeaderOf(block)->size : 0; }

}  // namespace hostce

using hostce::AllocFamily;

namespace {
// Each thread keeps its own last error.
thread_local DWORD lastError = 0;
// The process heap's handle: a fixed, recognisable value.
HANDLE const kProcessHeap = reinterpret_cast<HANDLE>(uintptr_t(0x0000FEED00000000));
}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    // Blocks are always zeroed: a caller that relies on garbage is wrong either way.
    void* block = hostce::AllocBlock(AllocFamily::Local, bytes);
    if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) {
    void* block = hostce::ReallocBlock(AllocFamily::Local, mem, bytes);
    if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

// Returns null on success and gives the block back when the free is refused.
HLOCAL LocalFree(HLOCAL mem) { return hostce::FreeBlock(AllocFamily::Local, mem) ? nullptr : mem; }

SIZE_T LocalSize(HLOCAL mem) { return hostce::BlockSize(AllocFamily::Local, mem); }

// Blocks never move, so locking hands back the same pointer.
LPVOID LocalLock(HLOCAL mem) { return mem; }

BOOL LocalUnlock(HLOCAL) { return FALSE; }

HANDLE GetProcessHeap() { return kProcessHeap; }

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    if (heap != kProcessHeap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* block = hostce::AllocBlock(AllocFamily::Heap, bytes);
    if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes) {
    if (heap != kProcessHeap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return hostce::ReallocBlock(AllocFamily::Heap, mem, bytes);
}

BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem) {
    if (heap != kProcessHeap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return hostce::FreeBlock(AllocFamily::Heap, mem) ? TRUE : FALSE;
}

SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID mem) {
    // A wrong heap handle gives SIZE_T(-1); a block of another family gives 0.
    return heap == kProcessHeap ? hostce::BlockSize(AllocFamily::Heap, mem) : SIZE_T(-1);
}
