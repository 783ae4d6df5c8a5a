// BSTR strings: the byte length sits in the four bytes in front of the text, and the whole is one
// block of the SysString family, so a BSTR freed any other way is caught. The text starts 8 bytes
// into its block, so it keeps the alignment the allocator's checks read it with.
#include <hostce/com.h>
#include <cstring>
#include <initializer_list>

#include "core/alloc.h"

namespace {

constexpr size_t kPrefix = 8;  // four bytes of padding, then the byte length

char* BlockOf(BSTR text) { return reinterpret_cast<char*>(text) - kPrefix; }
char* LengthOf(BSTR text) { return reinterpret_cast<char*>(text) - sizeof(UINT); }

// True when the pointer is itself the start of a block of some family, so not a BSTR.
bool IsForeignBlock(const void* text) {
    using hostce::AllocFamily;
    for (AllocFamily family :
         {AllocFamily::Local, AllocFamily::Heap, AllocFamily::SysString, AllocFamily::Mapi, AllocFamily::CoTask}) {
        if (hostce::IsBlockOf(family, text)) return true;
    }
    return false;
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > 0x3FFFFFF0u) return nullptr;
    auto* block = static_cast<char*>(
        hostce::AllocBlock(hostce::AllocFamily::SysString, kPrefix + (size_t(length) + 1) * sizeof(OLECHAR)));
    if (!block) return nullptr;
    UINT bytes = length * UINT(sizeof(OLECHAR));
    std::memcpy(block + kPrefix - sizeof(UINT), &bytes, sizeof(UINT));
    auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefix);
    if (text) std::memcpy(chars, text, size_t(length) * sizeof(OLECHAR));
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    UINT length = 0;
    while (text[length]) ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (!text) return;
    // Another family's block is refused as it is, before anything in front of it is read.
    hostce::FreeBlock(hostce::AllocFamily::SysString, IsForeignBlock(text) ? static_cast<void*>(text) : BlockOf(text));
}

UINT SysStringByteLen(BSTR text) {
    if (!text) return 0;
    UINT bytes = 0;
    std::memcpy(&bytes, LengthOf(text), sizeof(UINT));
    return bytes;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / UINT(sizeof(OLECHAR)); }
