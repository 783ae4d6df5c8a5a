// The broker's calls: registrations and their handles, the minute timer of the clock's values,
// and the single-value readers and writers over the registry calls.
#include <hostce/kernel.h>
#include <hostce/snapi.h>

#include <cstring>
#include <string>

#include "broker/broker.h"
#include "core/handles.h"
#include "core/utf.h"
#include "device/device.h"
#include "registry/phonestate.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

// An open registration: the device whose broker holds it (kept alive while it is open) and its id.
struct Registration {
    std::shared_ptr<Device> device;
    uint64_t id = 0;
};

HandleTable<Registration>& Registrations() {
    static auto* table = new HandleTable<Registration>(HandleKind::Notification);
    return *table;
}

bool RootOf(HKEY key, int64_t& root) {
    if (key == HKEY_CURRENT_USER) {
        root = kRootCurrentUser;
    } else if (key == HKEY_LOCAL_MACHINE) {
        root = kRootLocalMachine;
    } else {
        return false;
    }
    return true;
}

std::u16string Text(LPCWSTR text) { return text ? std::u16string(View(text)) : std::u16string(); }

// The clock's values change as each minute begins. A thread timer on the registering thread tells
// the broker; it is armed once per thread queue and ends when no watch of the clock is left.
thread_local std::weak_ptr<ThreadQueue> minuteQueue;
thread_local UINT_PTR minuteTimer = 0;

void CALLBACK MinuteTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!Device::Current()->Service<Broker>().ClockTicked()) {
        KillTimer(nullptr, minuteTimer);
        minuteTimer = 0;
        return;
    }
    // Each round is timed afresh from the clock, so the ticks stay on the minute.
    minuteTimer = SetTimer(nullptr, minuteTimer, MsToNextMinute(), MinuteTick);
}

void ArmMinuteTimer() {
    auto queue = Wm().Queue();
    if (minuteQueue.lock() == queue && minuteTimer) return;
    minuteQueue = queue;
    minuteTimer = SetTimer(nullptr, 0, MsToNextMinute(), MinuteTick);
}

HRESULT FromError(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

// Reads a value whole; ERROR_SUCCESS or the registry's error.
LONG ReadValue(HKEY root, LPCWSTR subKey, LPCWSTR name, DWORD& type, std::string& data) {
    HKEY key = nullptr;
    LONG error = RegOpenKeyExW(root, subKey ? subKey : u"", 0, KEY_READ, &key);
    if (error != ERROR_SUCCESS) return error;
    DWORD size = 0;
    error = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    // A value may grow between the two calls: ask again until it fits.
    while (error == ERROR_SUCCESS || error == ERROR_MORE_DATA) {
        data.resize(size);
        DWORD got = size;
        error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
        if (error == ERROR_SUCCESS) {
            data.resize(got);
            break;
        }
        size = got;
    }
    RegCloseKey(key);
    return error;
}

LONG WriteValue(HKEY root, LPCWSTR subKey, LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    LONG error = RegCreateKeyExW(root, subKey ? subKey : u"", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    if (error != ERROR_SUCCESS) return error;
    error = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return error;
}

}  // namespace

}  // namespace hostce

using namespace hostce;

HRESULT RegistryNotifyWindow(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, HWND hWnd, UINT msg, DWORD dwUserData,
                             NOTIFICATIONCONDITION* pCondition, HREGNOTIFY* phNotify) {
    BrokerWatch watch;
    if (!phNotify || !hWnd || !RootOf(hKey, watch.root)) return E_INVALIDARG;
    if (!IsWindow(hWnd)) return HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
    watch.path = Text(pszSubKey);
    watch.name = Text(pszValueName);
    watch.window = hWnd;
    watch.message = msg;
    watch.userData = dwUserData;
    if (pCondition) {
        watch.condition = *pCondition;
        // The condition's string is the caller's: keep a copy of it.
        if (pCondition->dwMask == 0 && pCondition->ctComparisonType != REG_CT_ANYCHANGE) {
            watch.targetText = Text(pCondition->TargetValue.psz);
            watch.condition->TargetValue.psz = nullptr;
        }
    }
    auto device = Device::Current();
    uint64_t id = device->Service<Broker>().Add(watch);
    if (!id) return HRESULT_FROM_WIN32(ERROR_REGISTRY_IO_FAILED);
    if (IsClockValue(watch.root, FoldedKeyPath(watch.path), watch.name)) ArmMinuteTimer();
    auto registration = std::make_shared<Registration>();
    registration->device = device;
    registration->id = id;
    *phNotify = static_cast<HREGNOTIFY>(Registrations().Insert(std::move(registration)));
    return S_OK;
}

HRESULT RegistryCloseNotification(HREGNOTIFY hNotify) {
    auto registration = Registrations().Remove(hNotify);
    if (!registration) return E_INVALIDARG;
    registration->device->Service<Broker>().Remove(registration->id);
    return S_OK;
}

HRESULT RegistryGetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD* pdwData) {
    if (!pdwData) return E_INVALIDARG;
    DWORD type = 0;
    std::string data;
    if (LONG error = ReadValue(hKey, pszSubKey, pszValueName, type, data)) return FromError(error);
    if (type != REG_DWORD || data.size() != 4) return HRESULT_FROM_WIN32(ERROR_INVALID_DATATYPE);
    std::memcpy(pdwData, data.data(), 4);
    return S_OK;
}

HRESULT RegistryGetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPWSTR pszData, UINT cchData) {
    if (!pszData || cchData == 0) return E_INVALIDARG;
    DWORD type = 0;
    std::string data;
    if (LONG error = ReadValue(hKey, pszSubKey, pszValueName, type, data)) return FromError(error);
    if (type != REG_SZ && type != REG_EXPAND_SZ) return HRESULT_FROM_WIN32(ERROR_INVALID_DATATYPE);
    // The text ends at its terminator, or with the data when it was stored without one.
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), text.size() * 2);
    if (size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    if (text.size() + 1 > cchData) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pszData, text.c_str(), (text.size() + 1) * 2);
    return S_OK;
}

HRESULT RegistrySetDWORD(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, DWORD dwData) {
    return FromError(WriteValue(hKey, pszSubKey, pszValueName, REG_DWORD, &dwData, 4));
}

HRESULT RegistrySetString(HKEY hKey, LPCWSTR pszSubKey, LPCWSTR pszValueName, LPCWSTR pszData) {
    if (!pszData) return E_INVALIDARG;
    std::u16string text(View(pszData));
    return FromError(WriteValue(hKey, pszSubKey, pszValueName, REG_SZ, text.c_str(), DWORD((text.size() + 1) * 2)));
}
