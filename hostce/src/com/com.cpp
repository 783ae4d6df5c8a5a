// The COM runtime: per-thread initialisation, the class table behind CoCreateInstance, task memory
// and the base interface ids.
#include <hostce/com.h>
#include <hostce/kernel.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "com/comclass.h"
#include "core/alloc.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace hostce {

namespace {

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const {
        return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
               (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) &&
                std::lexicographical_compare(a.Data4, a.Data4 + 8, b.Data4, b.Data4 + 8));
    }
};

struct ClassTable {
    std::mutex mutex;
    std::map<GUID, ClassCreator, GuidLess> creators;
};

ClassTable& Classes() {
    static auto* table = new ClassTable;  // never destroyed: static initialisers register into it
    return *table;
}

// How often this thread has initialised COM, the model of its first call, and the stretch of COM
// the objects made meanwhile belong to.
thread_local int initCount = 0;
thread_local DWORD initModel = 0;
thread_local std::shared_ptr<std::atomic<bool>> apartment;

}  // namespace

ComApartment CurrentComApartment() { return initCount > 0 ? apartment : nullptr; }

void ReleasedAfterUninitialize() {
#ifdef HOSTCE_STRICT_ALLOC
    std::fprintf(stderr, "hostce: a COM object was released after its thread's last CoUninitialize\n");
    std::abort();
#endif
}

bool RegisterComClass(REFCLSID clsid, ClassCreator create) {
    auto& table = Classes();
    std::lock_guard lock(table.mutex);
    table.creators[clsid] = create;
    return true;
}

}  // namespace hostce

HRESULT CoInitializeEx(void*, DWORD coInit) {
    DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (hostce::initCount > 0) {
        if (model != hostce::initModel) return RPC_E_CHANGED_MODE;
        ++hostce::initCount;
        return S_FALSE;
    }
    hostce::initModel = model;
    hostce::initCount = 1;
    hostce::apartment = std::make_shared<std::atomic<bool>>(false);
    return S_OK;
}

void CoUninitialize() {
    // Objects still alive stay usable, but their owner should have released them first: the strict
    // build catches a release from now on.
    if (hostce::initCount > 0 && --hostce::initCount == 0) {
        if (hostce::apartment) hostce::apartment->store(true);
        hostce::apartment.reset();
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    hostce::ClassCreator create = nullptr;
    {
        auto& table = hostce::Classes();
        std::lock_guard lock(table.mutex);
        auto found = table.creators.find(clsid);
        if (found != table.creators.end()) create = found->second;
    }
    if (!create || !(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    HRESULT hr = create(riid, object);
    if (FAILED(hr)) *object = nullptr;
    return hr;
}

void* CoTaskMemAlloc(SIZE_T bytes) { return hostce::AllocBlock(hostce::AllocFamily::CoTask, bytes); }

void* CoTaskMemRealloc(void* block, SIZE_T bytes) {
    return hostce::ReallocBlock(hostce::AllocFamily::CoTask, block, bytes);
}

void CoTaskMemFree(void* block) { hostce::FreeBlock(hostce::AllocFamily::CoTask, block); }
