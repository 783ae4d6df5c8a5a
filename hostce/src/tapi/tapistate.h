// The program's TAPI sessions, open lines and calls, behind the line handles it holds.
#pragma once

#include <hostce/tapi.h>
#include <hostce/win.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/handles.h"

namespace hostce {

struct LineApp {
    LINECALLBACK callback = nullptr;
    DWORD options = 0;
    HWND hidden = nullptr;          // the hidden window of hidden-window delivery
    std::deque<LINEMESSAGE> queue;  // events not yet delivered
    std::vector<HLINE> lines;
    std::map<DWORD, DWORD> apiVersions;  // negotiated per device
};

struct OpenLine {
    HLINEAPP app = nullptr;
    DWORD device = 0;
    DWORD_PTR callbackInstance = 0;
    DWORD privileges = 0;
    DWORD mediaModes = 0;
    DWORD lineStates = 0;
    DWORD addressStates = 0;
    std::vector<HCALL> calls;
};

struct LineCall {
    HLINE line = nullptr;
    DWORD state = LINECALLSTATE_OFFERING;
    DWORD id = 0;
    std::u16string number;
    std::u16string name;
};

class TapiState {
public:
    static TapiState& Get();

    std::recursive_mutex mutex;
    HandleTable<LineApp> apps{HandleKind::Line};
    HandleTable<OpenLine> lines{HandleKind::Line};
    HandleTable<LineCall> calls{HandleKind::Call};
    std::vector<HLINE> openOrder;  // every open line, oldest first
    DWORD nextRequest = 1;
    DWORD nextCallId = 1;

    // Queues an event for the session and, with hidden-window delivery, wakes its window.
    void Queue(HLINEAPP app, DWORD_PTR device, DWORD message, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2,
               DWORD_PTR p3);
    // An asynchronous request's id, with its LINE_REPLY queued.
    LONG Reply(HLINEAPP app, LONG result);
    // Offers a call from number to every open owner line on the cellular device; the number of lines
    // reached, and the call's id in callId.
    int OfferCall(const std::u16string& number, const std::u16string& name, DWORD* callId = nullptr);
    // Moves every call of that id to the state and tells its line.
    void TellCallState(DWORD callId, DWORD state);
};

}  // namespace hostce
