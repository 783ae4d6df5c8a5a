// CQorTapi: the wrapper around the phone's cellular line ("Cellular Line"): it opens the line,
// switches the radio, and reads the phone's own number; the event and call operations of a
// general line wrapper come with it.
#pragma once

#include <hostce/tapi.h>
#include <hostce/types.h>

#include "framework/qorstringhelper.h"

// The open line, owned by the wrapper while it is initialised.
struct CQorTapiLine {
    HLINEAPP lineApp;
    DWORD apiVersion;
    DWORD numDevs;
    DWORD deviceIndex;  // of "Cellular Line"
    HLINE line;
    HCALL call;  // the current call, or null
};

struct CQorTapiCaller {
    WCHAR number[256];
    WCHAR name[256];
};

class CQorTapi {
public:
    CQorTapi();
    virtual ~CQorTapi();
    CQorTapi(const CQorTapi&) = delete;
    CQorTapi& operator=(const CQorTapi&) = delete;

    // 0 with the cellular line open; E_OUTOFMEMORY or E_INVALIDARG, with everything undone.
    virtual HRESULT Initialize(HINSTANCE instance, DWORD_PTR value);
    // Line events; the suite reacts to none of them.
    virtual void OnCallState(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}
    virtual void OnLineDevState(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}
    virtual void OnReply(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}
    virtual void OnClose(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}
    virtual void OnCallInfo(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}
    virtual void OnMonitorDigits(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}
    virtual void OnAppNewCall(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}
    virtual void ReadCallerId(HCALL call);
    virtual void AcceptLine();
    virtual void DropCall(HCALL call);

    // Drops and frees a current call, closes the line and ends the session; always 0.
    HRESULT Shutdown();
    // 1 when the line is open and the radio was switched (on: full power, then registered with
    // the network automatically); 0 otherwise.
    int SetEquipmentState(int radioOff);
    // The address (1-based) of the first "Cellular Line", with a session of its own: 0 when it was
    // copied (or without a buffer, when it was found); E_FAIL or E_OUTOFMEMORY otherwise.
    static HRESULT GetLineAddress(WCHAR* buffer, int size, DWORD addressNumber);
    // The open line's device capabilities, freed by the caller with LocalFree; null on failure.
    LINEDEVCAPS* GetDevCaps();
    void SetAppPriority(DWORD mediaMode);
    void TAPIProc(DWORD_PTR device, DWORD message, DWORD_PTR param1, DWORD_PTR param2, DWORD_PTR param3);
    // Freed by the caller with LocalFree; null on failure.
    LINECALLINFO* GetCallInfo(HCALL call);
    LINECALLSTATUS* GetCallStatus(HCALL call);
    void DeallocateCall(HCALL call);

    const CQorTapiLine* GetLine() const { return m_line; }
    const CQorTapiCaller& GetCaller() const { return m_caller; }

private:
    CQorTapiLine* m_line;
    HINSTANCE m_instance;
    DWORD_PTR m_value;
    LONG m_lastRequest;
    CQorStringHelper* m_strings;
    CQorTapiCaller m_caller;
};

// The index of the last device named name that speaks a version in [low, high]; -1 for none.
int FindLineDevice(HLINEAPP lineApp, DWORD numDevs, DWORD low, DWORD high, const WCHAR* name);
// The line callback: passes every event to the wrapper that receives them, if any.
void CALLBACK QorLineCallback(DWORD_PTR device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                              DWORD_PTR param3);
