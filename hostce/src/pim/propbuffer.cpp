// Packing property values.
#include "pim/propbuffer.h"

#include <hostce/kernel.h>
#include <cstring>

namespace hostce {

namespace {

// Rounds up to a multiple of 8, so each data block starts 8-aligned: 0 stays 0, 13 becomes 16, and
// 16 stays 16.
size_t Align(size_t n) { return (n + 7) & ~size_t(7); }

// Counts the bytes a value needs after the CEPROPVAL array. A 3-character string takes (3+1)*2 = 8
// bytes, and a 4-character one takes 10, rounded to 16. All other types fit inside CEPROPVAL, so
// they take 0.
size_t DataSize(CEPROPID id, const PropValue& value) {
    switch (TypeFromPropID(id)) {
        case CEVT_LPWSTR:
            return Align((value.text.size() + 1) * sizeof(WCHAR));
        case CEVT_BLOB:
            return Align(value.bytes.size());
        default:
            return 0;
    }
}

}  // namespace

HRESULT PackProps(const CEPROPID* ids, const std::vector<std::optional<PropValue>>& values, ULONG flags,
                  CEPROPVAL** vals, ULONG* bufferSize, HANDLE heap) {
    if (!vals || !bufferSize) return E_INVALIDARG;
    // The array comes first, rounded up to 8 bytes. The data of each present text or blob value
    // follows in id order, and missing values add nothing.
    size_t total = Align(values.size() * sizeof(CEPROPVAL));
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i]) total += DataSize(ids[i], *values[i]);
    }
    // The total must fit the ULONG written back to *bufferSize.
    if (total > 0x7FFFFFFF) return E_OUTOFMEMORY;
    char* buffer = reinterpret_cast<char*>(*vals);
    // With CEDB_ALLOWREALLOC, a null buffer is allocated and a smaller heap block is grown.
    // Without it, a missing or short buffer only gets the needed size in *bufferSize.
    if (flags & CEDB_ALLOWREALLOC) {
        HANDLE from = heap ? heap : GetProcessHeap();
        if (!buffer) {
            buffer = static_cast<char*>(HeapAlloc(from, 0, total));
        } else if (HeapSize(from, 0, buffer) < total) {
            buffer = static_cast<char*>(HeapReAlloc(from, 0, buffer, total));
        }
        if (!buffer) return E_OUTOFMEMORY;
        *vals = reinterpret_cast<CEPROPVAL*>(buffer);
        *bufferSize = ULONG(total);
    } else if (!buffer || *bufferSize < total) {
        *bufferSize = ULONG(total);
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    // Zeroing leaves wFlags at 0 for every present value.
    std::memset(buffer, 0, total);
    auto* out = reinterpret_cast<CEPROPVAL*>(buffer);
    // The data cursor starts at the same aligned offset that total was summed from, so every copy
    // stays inside total.
    char* data = buffer + Align(values.size() * sizeof(CEPROPVAL));
    for (size_t i = 0; i < values.size(); ++i) {
        CEPROPVAL& val = out[i];
        val.propid = ids[i];
        if (!values[i]) {
            val.wFlags = CEDB_PROPNOTFOUND;
            continue;
        }
        const PropValue& value = *values[i];
        switch (TypeFromPropID(ids[i])) {
            case CEVT_LPWSTR: {
                size_t bytes = (value.text.size() + 1) * sizeof(WCHAR);
                std::memcpy(data, value.text.c_str(), bytes);
                val.val.lpwstr = reinterpret_cast<LPWSTR>(data);
                // The length is clamped to one WORD: a 40000-character text needs 80002 bytes and
                // reports 0xFFFF.
                val.wLenData = WORD(bytes > 0xFFFF ? 0xFFFF : bytes);
                data += Align(bytes);
                break;
            }
            case CEVT_BLOB:
                // An empty blob gets count 0 and a pointer to the cursor, and the cursor does not
                // move.
                if (!value.bytes.empty()) std::memcpy(data, value.bytes.data(), value.bytes.size());
                val.val.blob.dwCount = DWORD(value.bytes.size());
                val.val.blob.lpb = reinterpret_cast<LPBYTE>(data);
                data += Align(value.bytes.size());
                break;
            case CEVT_R8:
                val.val.dblVal = value.real;
                break;
            case CEVT_BOOL:
                val.val.boolVal = value.number ? TRUE : FALSE;
                break;
            case CEVT_I2:
            case CEVT_UI2:
                // Only the low 16 bits of number are kept.
                val.val.uiVal = USHORT(value.number);
                break;
            default:
                val.val.ulVal = value.number;
                break;
        }
    }
    return S_OK;
}

}  // namespace hostce
