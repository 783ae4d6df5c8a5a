// The in-process classes CoCreateInstance can make, and a small base for the stand-in's objects.
#pragma once

#include <hostce/com.h>
#include <atomic>
#include <memory>

namespace hostce {

// Makes a new object and hands out the interface riid (with one reference), or fails.
using ClassCreator = HRESULT (*)(REFIID riid, void** object);

// A service registers each class it serves, from a static initialiser in the file that defines the
// class id, so a program that names the class id always has it. A later registration replaces one
// with the same id. Returns true, so it can initialise a static.
bool RegisterComClass(REFCLSID clsid, ClassCreator create);

// One stretch of COM on one thread, from its first CoInitializeEx to its last CoUninitialize: true
// once that last call has run. Null on a thread without COM.
using ComApartment = std::shared_ptr<const std::atomic<bool>>;
ComApartment CurrentComApartment();
// An object made while its thread had COM is released after that thread's last CoUninitialize:
// the strict allocator build aborts, as the phone would fail on such an object.
void ReleasedAfterUninitialize();

// The reference count of one object; Release deletes it at zero. Free-threaded. It remembers the
// COM of the thread that made the object, so a release after that has ended is caught.
class RefCount {
public:
    ULONG Add() { return ++count_; }
    // The count after the release; the caller deletes the object at 0.
    ULONG Drop() {
        if (apartment_ && apartment_->load()) ReleasedAfterUninitialize();
        return --count_;
    }

private:
    std::atomic<ULONG> count_{1};
    ComApartment apartment_ = CurrentComApartment();
};

// Hands out one interface of an object for QueryInterface.
template <class Interface>
HRESULT Give(Interface* face, void** object) {
    face->AddRef();
    *object = face;
    return S_OK;
}

}  // namespace hostce

namespace hostce {

// The four late-binding calls of IDispatch, which the stand-in's objects do not offer.
template <class Base>
class NoLateBinding : public Base {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, WCHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

}  // namespace hostce
