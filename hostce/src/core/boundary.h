// The boundary of every exported call: no exception leaves the stand-in. A failed allocation, or any
// other exception from the stand-in's own code, becomes the call's failure value and its last error,
// as the phone reports a call that ran out of memory; a COM method's becomes its HRESULT.
#pragma once

#include <hostce/kernel.h>

#include <exception>
#include <new>

namespace hostce {

// Sets the last error and returns the failure value: `return Fail(ERROR_INVALID_PARAMETER, FALSE);`
template <class R>
R Fail(DWORD error, R failure) {
    SetLastError(error);
    return failure;
}

// Runs the body of an exported call and returns what it returns; an exception becomes failure.
template <class R, class Body>
R Guarded(R failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY, failure);
    } catch (const std::exception&) {
        return Fail(ERROR_INTERNAL_ERROR, failure);
    }
}

// The same for a COM method, which answers with its HRESULT and leaves the last error alone: a
// failed allocation gives E_OUTOFMEMORY, any other exception E_FAIL.
template <class Body>
HRESULT ComGuarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// The same for a call without a result.
template <class Body>
void Guarded(Body&& body) noexcept {
    try {
        body();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (const std::exception&) {
        SetLastError(ERROR_INTERNAL_ERROR);
    }
}

}  // namespace hostce
