// The cellular line wrapper: initialisation road, radio switch, own-number query and line events.
#include "callrules/qortapi.h"

#include <hostce/kernel.h>
#include <hostce/resource.h>

#include <new>

#include "framework/qorhelpers.h"

namespace {

// The line name that FindLineDevice and GetLineAddress look for in each device's capabilities.
constexpr WCHAR kCellularLine[] = u"Cellular Line";
// Used as both ends of the version range, so only devices that speak exactly this API version are
// considered.
constexpr DWORD kApiVersion = 0x20000;
constexpr DWORD kExtVersion = 0x10000;
// These are starting sizes in bytes for the growing records. A record that needs more is read
// again at the size it reports.
constexpr DWORD kDevCapsRequest = 292;
constexpr DWORD kAddressRequest = 512;
constexpr DWORD kCallInfoRequest = 328;
constexpr DWORD kCallStatusRequest = 56;

// The wrapper that receives the line events; one at a time.
CQorTapi* g_receiver = nullptr;
// Keeps DropCall from running again inside its own re-initialisation.
bool g_dropping = false;

// Whether the record's text at offset (size bytes) equals name, read within the record's used bytes.
bool TextEquals(const void* record, DWORD used, DWORD offset, DWORD size, const WCHAR* name) {
    // Rejects texts shorter than one character and texts that reach past the used bytes. The check
    // subtracts offset from used instead of adding offset to size, so the sum cannot wrap.
    if (size < 2 || offset > used || size > used - offset) return false;
    const BYTE* at = static_cast<const BYTE*>(record) + offset;
    DWORD count = size / 2;
    // Characters past count read as zero, so a stored name matches with or without its own
    // terminator. For "Cellular Line" (13 characters), a size of 26 or 28 bytes both reach name's
    // zero with c == 0. A longer stored text fails at name's zero.
    for (DWORD i = 0;; ++i) {
        WCHAR c = 0;
        // Each character is built from two bytes, low byte first, so the offset need not be
        // aligned.
        if (i < count) c = WCHAR(at[2 * i] | (at[2 * i + 1] << 8));
        if (c != name[i]) return false;
        if (c == 0) return true;
    }
}

bool IsNamed(const LINEDEVCAPS* caps, const WCHAR* name) {
    return TextEquals(caps, caps->dwUsedSize, caps->dwLineNameOffset, caps->dwLineNameSize, name);
}

// Only these errors get a name. Any other code gives null, and ReadGrowing then fails without a
// trace.
const char16_t* TapiErrorName(LONG error) {
    switch (error) {
        case LINEERR_INVALCALLHANDLE:
            return u"LINEERR_INVALCALLHANDLE";
        case LINEERR_INVALPOINTER:
            return u"LINEERR_INVALPOINTER";
        case LINEERR_NOMEM:
            return u"LINEERR_NOMEM";
        case LINEERR_OPERATIONFAILED:
            return u"LINEERR_OPERATIONFAILED";
        case LINEERR_OPERATIONUNAVAIL:
            return u"LINEERR_OPERATIONUNAVAIL";
        case LINEERR_RESOURCEUNAVAIL:
            return u"LINEERR_RESOURCEUNAVAIL";
        case LINEERR_UNINITIALIZED:
            return u"LINEERR_UNINITIALIZED";
        default:
            return nullptr;
    }
}

// Reads a growing call record, retrying with the size it asks for (at most 255 times).
template <class T, class Read>
T* ReadGrowing(HCALL call, DWORD size, const WCHAR* what, Read read) {
    // Without a call there is nothing to read.
    if (!call) return nullptr;
    for (int attempt = 0; attempt < 255; ++attempt) {
        T* record = static_cast<T*>(LocalAlloc(LPTR, size));
        if (!record) return nullptr;
        record->dwTotalSize = size;
        LONG rc = read(call, record);
        // A read can succeed yet report that it needed more, or it can fail as too small. Both
        // cases retry at dwNeededSize: for example, 328 bytes first, then 600 if the call info
        // asks for 600.
        if ((rc == 0 && record->dwNeededSize > size) || rc == LINEERR_STRUCTURETOOSMALL) {
            size = record->dwNeededSize;
            LocalFree(record);
            continue;
        }
        // Any other error frees the record and returns null. The error is traced only when
        // TapiErrorName knows it.
        if (rc != 0) {
            if (const char16_t* name = TapiErrorName(rc)) QorTrace(u"%s Error - %s", what, name);
            LocalFree(record);
            return nullptr;
        }
        // The caller owns the record and frees it with LocalFree.
        return record;
    }
    return nullptr;
}

}  // namespace

CQorTapi::CQorTapi()
    : m_line(nullptr), m_instance(nullptr), m_value(0), m_lastRequest(0), m_strings(CQorStringHelper::Instance()) {
    m_caller.number[0] = 0;
    m_caller.name[0] = 0;
}

CQorTapi::~CQorTapi() {
    Shutdown();
    if (g_receiver == this) g_receiver = nullptr;
}

HRESULT CQorTapi::Initialize(HINSTANCE instance, DWORD_PTR value) {
    m_instance = instance;
    m_value = value;
    m_lastRequest = 0;
    // The receiver is set before Shutdown, so events from the new session reach this wrapper.
    // Shutdown first drops any call and closes any line left from an earlier Initialize.
    g_receiver = this;
    Shutdown();

    // Value-initialised so that handles not yet set are null when Shutdown checks them.
    m_line = new (std::nothrow) CQorTapiLine{};
    if (!m_line) return E_OUTOFMEMORY;
    m_line->apiVersion = kApiVersion;
    m_line->call = nullptr;

    // These are declared before the first goto, because a goto may not jump over initialisations.
    // Every failure except the capabilities read returns E_INVALIDARG.
    HRESULT hr = E_INVALIDARG;
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwOptions = LINEINITIALIZEEXOPTION_USEHIDDENWINDOW;  // events through this thread's loop
    DWORD ext = 0;
    int index = -1;
    LINEDEVCAPS* caps = nullptr;
    // On success, the session handle, the device count and the negotiated version are stored in
    // m_line.
    if (lineInitializeEx(&m_line->lineApp, instance, QorLineCallback, u"QorTapi", &m_line->numDevs, &m_line->apiVersion,
                         &params) != 0) {
        goto failed;
    }
    // low and high are equal, so the cellular line must speak kApiVersion exactly.
    index = FindLineDevice(m_line->lineApp, m_line->numDevs, kApiVersion, kApiVersion, kCellularLine);
    if (index < 0) goto failed;
    m_line->deviceIndex = DWORD(index);
    SetAppPriority(LINEMEDIAMODE_AUTOMATEDVOICE);
    // The line is opened with monitor and owner privileges for voice and data-modem calls.
    if (lineOpen(m_line->lineApp, m_line->deviceIndex, &m_line->line, m_line->apiVersion, 0, 0,
                 LINECALLPRIVILEGE_MONITOR | LINECALLPRIVILEGE_OWNER,
                 LINEMEDIAMODE_INTERACTIVEVOICE | LINEMEDIAMODE_DATAMODEM, nullptr) != 0) {
        goto failed;
    }
    // If the line does not speak the extension version, the whole initialisation fails.
    if (lineNegotiateExtVersion(m_line->lineApp, m_line->deviceIndex, m_line->apiVersion, kExtVersion, kExtVersion,
                                &ext) != 0) {
        goto failed;
    }
    caps = GetDevCaps();
    if (!caps) {
        hr = E_OUTOFMEMORY;
        goto failed;
    }
    // Asks for status messages on every line state the device reports. The capabilities record is
    // freed right after.
    lineSetStatusMessages(m_line->line, caps->dwLineStates, 0);
    LocalFree(caps);
    return 0;

failed:
    // Shutdown checks each handle before releasing it, so it undoes exactly the part that was set
    // up.
    Shutdown();
    return hr;
}

HRESULT CQorTapi::Shutdown() {
    // When nothing is open, there is nothing to undo.
    if (!m_line) return 0;
    // Reset so that DropCall can act again after a restart. With a call open, it instead keeps the
    // result of lineDrop.
    m_lastRequest = 0;
    // The call is dropped and freed before its line is closed, and the line is closed before the
    // session ends.
    if (m_line->call) {
        m_lastRequest = lineDrop(m_line->call, nullptr, 0);
        lineDeallocateCall(m_line->call);
        m_line->call = nullptr;
    }
    if (m_line->line) lineClose(m_line->line);
    if (m_line->lineApp) lineShutdown(m_line->lineApp);
    delete m_line;
    m_line = nullptr;
    return 0;
}

int CQorTapi::SetEquipmentState(int radioOff) {
    if (!m_line || !m_line->line) return 0;
    // A non-zero radioOff sets the minimum equipment state. Zero powers the radio fully and then
    // registers with the network automatically.
    if (radioOff) {
        lineSetEquipmentState(m_line->line, LINEEQUIPSTATE_MINIMUM);
    } else {
        lineSetEquipmentState(m_line->line, LINEEQUIPSTATE_FULL);
        lineRegister(m_line->line, LINEREGMODE_AUTOMATIC, nullptr, LINEOPFORMAT_NONE);
    }
    return 1;
}

int FindLineDevice(HLINEAPP lineApp, DWORD numDevs, DWORD low, DWORD high, const WCHAR* name) {
    int found = -1;
    for (DWORD i = 0; i < numDevs; ++i) {
        DWORD version = 0;
        LINEEXTENSIONID ext{};
        // Devices that cannot speak a version in [low, high] are skipped.
        if (lineNegotiateAPIVersion(lineApp, i, low, high, &version, &ext) != 0) continue;
        // A small first read learns the device's needed size. The record is then allocated at
        // exactly that size and read again.
        auto* caps = static_cast<LINEDEVCAPS*>(LocalAlloc(LPTR, kDevCapsRequest));
        if (!caps) continue;
        caps->dwTotalSize = kDevCapsRequest;
        if (lineGetDevCaps(lineApp, i, version, 0, caps) == 0) {
            DWORD needed = caps->dwNeededSize;
            LocalFree(caps);
            // A needed size smaller than the fixed structure skips the device.
            caps = needed >= sizeof(LINEDEVCAPS) ? static_cast<LINEDEVCAPS*>(LocalAlloc(LPTR, needed)) : nullptr;
            if (caps) {
                caps->dwTotalSize = needed;
                // The loop does not stop on a match. With two devices named name, the higher index
                // wins.
                if (lineGetDevCaps(lineApp, i, version, 0, caps) == 0 && IsNamed(caps, name)) found = int(i);
            }
        }
        // caps is null when the second allocation failed or was skipped, so only a live record is
        // freed.
        if (caps) LocalFree(caps);
    }
    return found;
}

LINEDEVCAPS* CQorTapi::GetDevCaps() {
    if (!m_line || !m_line->line) return nullptr;
    DWORD size = kDevCapsRequest;
    for (;;) {
        auto* caps = static_cast<LINEDEVCAPS*>(LocalAlloc(LPTR, size));
        if (!caps) return nullptr;
        caps->dwTotalSize = size;
        if (lineGetDevCaps(m_line->lineApp, m_line->deviceIndex, m_line->apiVersion, 0, caps) != 0) {
            LocalFree(caps);
            return nullptr;
        }
        // Returns once the record holds everything. Otherwise it reads again at the reported size;
        // there is no limit on attempts.
        if (caps->dwNeededSize <= size) return caps;
        size = caps->dwNeededSize;
        LocalFree(caps);
    }
}

void CQorTapi::SetAppPriority(DWORD mediaMode) {
    WCHAR file[256] = {};
    // The running program's own file name is registered with priority 1 for mediaMode.
    GetModuleFileNameW(nullptr, file, 256);
    lineSetAppPriority(file, mediaMode, nullptr, 0, nullptr, 1);
}

HRESULT CQorTapi::GetLineAddress(WCHAR* buffer, int size, DWORD addressNumber) {
    HLINEAPP lineApp = nullptr;
    DWORD numDevs = 0, version = kApiVersion;
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    // A private session with event notification and no callback. The wrapper's open line and
    // g_receiver are left untouched.
    params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
    if (lineInitializeEx(&lineApp, nullptr, nullptr, u"ExTapi_Lib", &numDevs, &version, &params) != 0) return E_FAIL;

    HRESULT hr = E_FAIL;
    DWORD requestSize = kAddressRequest;
    void* request = LocalAlloc(LPTR, requestSize);
    if (!request) {
        lineShutdown(lineApp);
        return E_OUTOFMEMORY;
    }
    // Grows the request once to the size the last call asked for.
    auto grow = [&](DWORD needed) {
        // The buffer is reused when it is already large enough. A failed reallocation sets
        // E_OUTOFMEMORY, and the null request ends the device search.
        if (needed <= requestSize) return true;
        LocalFree(request);
        request = LocalAlloc(LPTR, needed);
        requestSize = needed;
        if (!request) hr = E_OUTOFMEMORY;
        return request != nullptr;
    };

    int index = -1;
    // The search stops at the first device named "Cellular Line", unlike FindLineDevice, which
    // keeps the last.
    for (DWORD i = 0; i < numDevs && index < 0 && request; ++i) {
        DWORD api = 0;
        LINEEXTENSIONID ext{};
        if (lineNegotiateAPIVersion(lineApp, i, kApiVersion, kApiVersion, &api, &ext) != 0) continue;
        auto* caps = static_cast<LINEDEVCAPS*>(request);
        caps->dwTotalSize = requestSize;
        // Each device is read once at the current size to learn dwNeededSize, then read again
        // after any growth.
        if (lineGetDevCaps(lineApp, i, api, 0, caps) != 0) continue;
        if (!grow(caps->dwNeededSize)) break;
        caps = static_cast<LINEDEVCAPS*>(request);
        caps->dwTotalSize = requestSize;
        if (lineGetDevCaps(lineApp, i, api, 0, caps) == 0 && IsNamed(caps, kCellularLine)) index = int(i);
    }

    // addressNumber is 1-based, so 0 leaves hr at E_FAIL. The device buffer is reused for the
    // address capabilities.
    if (index >= 0 && request && addressNumber >= 1) {
        auto* caps = static_cast<LINEADDRESSCAPS*>(request);
        caps->dwTotalSize = requestSize;
        LONG rc = lineGetAddressCaps(lineApp, DWORD(index), addressNumber - 1, kApiVersion, 0, caps);
        if (rc == 0 && grow(caps->dwNeededSize)) {
            caps = static_cast<LINEADDRESSCAPS*>(request);
            caps->dwTotalSize = requestSize;
            rc = lineGetAddressCaps(lineApp, DWORD(index), addressNumber - 1, kApiVersion, 0, caps);
            // Without a buffer, finding the address counts as success.
            if (rc == 0 && !buffer) {
                hr = 0;
            } else if (rc == 0 && size >= 1) {
                CQorStringHelper::MakeEmpty(buffer);
                hr = E_FAIL;
                if (caps->dwAddressSize >= 2 && caps->dwAddressOffset <= caps->dwUsedSize &&
                    caps->dwAddressSize <= caps->dwUsedSize - caps->dwAddressOffset) {
                    const BYTE* at = reinterpret_cast<const BYTE*>(caps) + caps->dwAddressOffset;
                    int count = int(caps->dwAddressSize / 2);
                    int n = 0;
                    // At most size - 1 characters are copied, leaving room for the zero. With size
                    // 16 and a 20-character address, 15 characters are kept.
                    for (; n < count && n < size - 1; ++n) {
                        WCHAR c = WCHAR(at[2 * n] | (at[2 * n + 1] << 8));
                        if (!c) break;
                        buffer[n] = c;
                    }
                    buffer[n] = 0;
                    hr = 0;
                }
            }
        }
    }
    // The buffer and the private session are released on every path after the allocation.
    if (request) LocalFree(request);
    lineShutdown(lineApp);
    return hr;
}

void CALLBACK QorLineCallback(DWORD_PTR device, DWORD message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR param2,
                              DWORD_PTR param3) {
    // Events that arrive after the receiver is destroyed are dropped, since the destructor clears
    // g_receiver.
    if (g_receiver) g_receiver->TAPIProc(device, message, param1, param2, param3);
}

void CQorTapi::TAPIProc(DWORD_PTR device, DWORD message, DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR param3) {
    // Events are ignored while no line is open, for example during a restart.
    if (!m_line) return;
    switch (message) {
        case LINE_CALLINFO:
            OnCallInfo(device, param1, param2, param3);
            break;
        case LINE_CALLSTATE:
            OnCallState(device, param1, param2, param3);
            break;
        case LINE_CLOSE:
            OnClose(device, param1, param2, param3);
            break;
        case LINE_LINEDEVSTATE:
            OnLineDevState(device, param1, param2, param3);
            break;
        case LINE_MONITORDIGITS:
            OnMonitorDigits(device, param1, param2, param3);
            break;
        case LINE_REPLY:
            OnReply(device, param1, param2, param3);
            break;
        case LINE_APPNEWCALL:
            OnAppNewCall(device, param1, param2, param3);
            break;
        default:
            break;
    }
}

LINECALLINFO* CQorTapi::GetCallInfo(HCALL call) {
    return ReadGrowing<LINECALLINFO>(call, kCallInfoRequest, u"GetCallInfo", lineGetCallInfo);
}

LINECALLSTATUS* CQorTapi::GetCallStatus(HCALL call) {
    return ReadGrowing<LINECALLSTATUS>(call, kCallStatusRequest, u"GetCallStatus", lineGetCallStatus);
}

void CQorTapi::ReadCallerId(HCALL call) {
    // Both texts are emptied first, so a failed read leaves an empty caller.
    CQorStringHelper::MakeEmpty(m_caller.name);
    CQorStringHelper::MakeEmpty(m_caller.number);
    if (!m_line) return;
    LINECALLINFO* info = GetCallInfo(call);
    if (!info) return;
    // At most 127 characters of each text, read within the record.
    auto copy = [info](WCHAR* out, DWORD size, DWORD offset) {
        // Each text is capped at 255 bytes, so 127 characters plus the zero fit the 256-character
        // fields. An odd size drops its last byte.
        DWORD bytes = size > 255 ? 255 : size;
        // A text that reaches past the used bytes is left empty.
        if (offset > info->dwUsedSize || bytes > info->dwUsedSize - offset) return;
        const BYTE* at = reinterpret_cast<const BYTE*>(info) + offset;
        DWORD n = bytes / 2;
        for (DWORD i = 0; i < n; ++i) out[i] = WCHAR(at[2 * i] | (at[2 * i + 1] << 8));
        out[n] = 0;
    };
    // Only the parts that the caller-ID flags mark as present are copied.
    if (info->dwCallerIDFlags & LINECALLPARTYID_NAME)
        copy(m_caller.name, info->dwCallerIDNameSize, info->dwCallerIDNameOffset);
    if (info->dwCallerIDFlags & LINECALLPARTYID_ADDRESS)
        copy(m_caller.number, info->dwCallerIDSize, info->dwCallerIDOffset);
    LocalFree(info);
}

void CQorTapi::AcceptLine() {
    // Only the current call is accepted.
    if (m_line && m_line->call) lineAccept(m_line->call, nullptr, 0);
}

void CQorTapi::DropCall(HCALL call) {
    // Guards against re-entry: the Initialize below runs Shutdown and the line events, which could
    // reach DropCall again.
    if (g_dropping) return;
    g_dropping = true;
    // Acts only when no earlier drop result is recorded. Shutdown resets that result to 0.
    if (call && m_lastRequest == 0) {
        LINECALLSTATUS* status = GetCallStatus(call);
        // A call whose status cannot be read counts as not idle, and a drop is tried.
        bool idle = status && status->dwCallState == LINECALLSTATE_IDLE;
        if (status) LocalFree(status);
        if (!idle) {
            m_lastRequest = lineDrop(call, nullptr, 0);
            // A negative result is an error code. The call is freed if it is idle and is forgotten
            // as the current call, then the line is restarted with the stored instance and value.
            if (m_lastRequest < 0) {
                // A line that cannot drop its call is started afresh.
                DeallocateCall(call);
                if (m_line && m_line->call == call) m_line->call = nullptr;
                Shutdown();
                Initialize(m_instance, m_value);
            }
        }
    }
    g_dropping = false;
}

void CQorTapi::DeallocateCall(HCALL call) {
    LINECALLSTATUS* status = GetCallStatus(call);
    if (!status) return;
    // Only an idle call is deallocated. Any other state, or a status that cannot be read, leaves
    // the call alone.
    if (status->dwCallState == LINECALLSTATE_IDLE) lineDeallocateCall(call);
    LocalFree(status);
}
