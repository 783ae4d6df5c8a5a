// Property values and entry identifiers.
#include "mapi/mapiprops.h"

#include <cstring>

namespace hostce {

MapiProp LongProp(ULONG tag, int64_t value) {
    MapiProp prop;
    prop.tag = tag;
    prop.number = value;
    return prop;
}

MapiProp TextProp(ULONG tag, const std::u16string& text) {
    MapiProp prop;
    prop.tag = tag;
    prop.text = text;
    return prop;
}

MapiProp BinaryProp(ULONG tag, const std::string& bytes) {
    MapiProp prop;
    prop.tag = tag;
    prop.bytes = bytes;
    return prop;
}

namespace {

const MapiProp* Find(const MapiRow& row, ULONG column) {
    for (const MapiProp& prop : row) {
        if (PROP_ID(prop.tag) != PROP_ID(column)) continue;
        if (PROP_TYPE(column) == PT_UNSPECIFIED || PROP_TYPE(column) == PROP_TYPE(prop.tag)) return &prop;
    }
    return nullptr;
}

size_t ExtraBytes(const MapiProp& prop) {
    switch (PROP_TYPE(prop.tag)) {
        case PT_UNICODE:
            return (prop.text.size() + 1) * sizeof(WCHAR);
        case PT_BINARY:
            return prop.bytes.size();
        default:
            return 0;
    }
}

}  // namespace

LPSPropValue PackProps(const MapiRow& row, const std::vector<ULONG>& columns, bool& missing) {
    missing = false;
    std::vector<const MapiProp*> found;
    size_t extra = 0;
    for (ULONG column : columns) {
        const MapiProp* prop = Find(row, column);
        found.push_back(prop);
        if (prop) extra += (ExtraBytes(*prop) + 7) & ~size_t(7);
    }
    size_t head = columns.size() * sizeof(SPropValue);
    LPVOID block = nullptr;
    if (MAPIAllocateBuffer(ULONG(head + extra), &block) != S_OK) return nullptr;
    auto* values = static_cast<LPSPropValue>(block);
    BYTE* data = static_cast<BYTE*>(block) + head;
    for (size_t i = 0; i < columns.size(); ++i) {
        SPropValue& value = values[i];
        const MapiProp* prop = found[i];
        if (!prop) {
            missing = true;
            value.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(columns[i]));
            value.Value.err = MAPI_E_NOT_FOUND;
            continue;
        }
        value.ulPropTag = prop->tag;
        switch (PROP_TYPE(prop->tag)) {
            case PT_UNICODE: {
                size_t bytes = ExtraBytes(*prop);
                std::memcpy(data, prop->text.c_str(), bytes);
                value.Value.lpszW = reinterpret_cast<LPWSTR>(data);
                data += (bytes + 7) & ~size_t(7);
                break;
            }
            case PT_BINARY:
                std::memcpy(data, prop->bytes.data(), prop->bytes.size());
                value.Value.bin.cb = ULONG(prop->bytes.size());
                value.Value.bin.lpb = data;
                data += (prop->bytes.size() + 7) & ~size_t(7);
                break;
            case PT_SYSTIME:
                value.Value.ft.dwLowDateTime = DWORD(uint64_t(prop->number));
                value.Value.ft.dwHighDateTime = DWORD(uint64_t(prop->number) >> 32);
                break;
            case PT_I8:
                value.Value.li.QuadPart = prop->number;
                break;
            case PT_BOOLEAN:
                value.Value.b = USHORT(prop->number != 0);
                break;
            default:
                value.Value.l = LONG(prop->number);
                break;
        }
    }
    return values;
}

std::string MakeEntryId(EntryKind kind, int64_t id) {
    std::string bytes(16, '\0');
    uint32_t k = uint32_t(kind);
    std::memcpy(&bytes[4], &k, 4);
    std::memcpy(&bytes[8], &id, 8);
    return bytes;
}

bool ParseEntryId(ULONG size, const void* bytes, EntryKind& kind, int64_t& id) {
    if (size != 16 || !bytes) return false;
    uint32_t flags = 0, k = 0;
    std::memcpy(&flags, bytes, 4);
    std::memcpy(&k, static_cast<const BYTE*>(bytes) + 4, 4);
    std::memcpy(&id, static_cast<const BYTE*>(bytes) + 8, 8);
    if (flags != 0 || k < 1 || k > 3) return false;
    kind = EntryKind(k);
    return true;
}

}  // namespace hostce
