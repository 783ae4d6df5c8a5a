// CContactPhotoLoader: the selected contact's picture for the Contacts pane, read and shaped on the
// program's one worker thread. Requests closer than 600 ms are held back on timer 1000 (the last
// one wins); a finished picture is handed back with message 1324 and then faded in.
#pragma once

#include <hostce/kernel.h>
#include <hostce/win.h>

#include <vector>

#include "framework/qornineslice.h"
#include "framework/qorsurface.h"

class CPoomSession;

// The timer the held-back requests wait on; the main window hands it to the Contacts pane
// whichever pane shows.
inline constexpr UINT_PTR kPhotoTimer = 1000;

class CContactPhotoLoader {
public:
    static constexpr DWORD kHoldBack = 600;

    CContactPhotoLoader();
    ~CContactPhotoLoader();
    CContactPhotoLoader(const CContactPhotoLoader&) = delete;
    CContactPhotoLoader& operator=(const CContactPhotoLoader&) = delete;

    // Asks for the contact's picture at the size; nothing starts while that contact's picture is
    // loading, loaded or known to be missing.
    void Start(LONG oid, int width, int height, HWND owner, HINSTANCE instance);
    // Blends the picture of the contact last asked for at (x, y), when it is there.
    void Draw(CQorSurface* surface, int x, int y);
    // Takes the result a 1324 announced: true when it is the current load's and holds a picture.
    bool TakeResult();
    // Fades the shown picture in on the screen at (x, y); input ends it and stays queued.
    void FadeIn(HWND owner, HDC screen, int x, int y, DWORD duration);
    // Cancels a running load (its worker finishes on its own) and drops what is held.
    void Stop();
    // The contact changed: its picture is read again when next asked for.
    void Forget(LONG oid);
    static DWORD ThreadProc(LPVOID load);

    const CQorSurface* Shown() const;
    LONG CurrentOid() const { return m_current; }
    // The workers still running.
    int Workers() {
        Reap(false);
        return int(m_workers.size());
    }

private:
    struct Load;
    static void Work(Load* load);
    void Reap(bool wait);

    LONG m_current = 0;  // the contact of the last load started
    LONG m_wanted = 0;   // the contact last asked for
    CQorSurface* m_shown = nullptr;
    LONG m_shownOid = 0;
    int32_t m_hasResult = 0;
    CPoomSession* m_session = nullptr;
    int32_t m_width = 0, m_height = 0;
    HWND m_owner = nullptr;
    DWORD m_startTick = 0;
    int32_t m_started = 0;
    CQorNineSlice m_frame;
    CQorNineSlice m_overlay;
    // The workers still running (the current one and cancelled ones finishing), joined at the end.
    std::vector<HANDLE> m_workers;

    // Guards the hand-over: the current load's number and its finished result.
    CRITICAL_SECTION m_state;
    LONG m_number = 0;
    CQorSurface* m_finished = nullptr;
    LONG m_finishedNumber = 0;
    LONG m_finishedOid = 0;
    // Keeps two workers' picture reads apart.
    CRITICAL_SECTION m_read;
};
