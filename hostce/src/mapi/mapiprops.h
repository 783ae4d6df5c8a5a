// Property values inside the stand-in, and their packing into the library's memory blocks.
#pragma once

#include <hostce/mapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hostce {

struct MapiProp {
    ULONG tag = 0;
    int64_t number = 0;   // PT_LONG, PT_SYSTIME, PT_I8, PT_BOOLEAN
    std::u16string text;  // PT_UNICODE
    std::string bytes;    // PT_BINARY
};
using MapiRow = std::vector<MapiProp>;

MapiProp LongProp(ULONG tag, int64_t value);
MapiProp TextProp(ULONG tag, const std::u16string& text);
MapiProp BinaryProp(ULONG tag, const std::string& bytes);

// The values of the columns asked for, in their order, in one MAPIAllocateBuffer block; a column the
// row does not have comes back as PT_ERROR with MAPI_E_NOT_FOUND. Null when out of memory.
LPSPropValue PackProps(const MapiRow& row, const std::vector<ULONG>& columns, bool& missing);

// Entry identifiers: four flag bytes, the object's kind and its id.
enum class EntryKind : uint32_t { Store = 1, Folder = 2, Message = 3 };
std::string MakeEntryId(EntryKind kind, int64_t id);
bool ParseEntryId(ULONG size, const void* bytes, EntryKind& kind, int64_t& id);

}  // namespace hostce
