// The picture loader: the hold-back, the per-load record its worker owns, the shaping, the
// hand-over to the user-interface thread, and the fade-in.
#include "contacts/contactphotoloader.h"

#include <hostce/time.h>

#include <new>

#include "contacts/paneindex.h"
#include "framework/qorhelpers.h"
#include "pimdata/poomsession.h"

namespace {

constexpr UINT kFrameMask = 142, kFrameMaskHigh = 308;
constexpr UINT kOverlay = 143, kOverlayHigh = 144;

// A copy of a composed skin, colours and mask, for a worker to read on its own.
bool CopySurface(CQorSurface& to, const CQorSurface& from) {
    if (!from.dc) return false;
    if (FAILED(to.CreateSize(from.dc, from.Width(), from.Height(), FALSE, TRUE, FALSE, -1))) return false;
    to.Blit(0, 0, from.Width(), from.Height(), from, 0, 0, 2, 255);
    return true;
}

}  // namespace

// One load, made by Start and owned by its worker from then on; the loader only keeps its number.
struct CContactPhotoLoader::Load {
    CContactPhotoLoader* loader;
    LONG number;
    LONG oid;
    IItem* item;
    CPoomSession* session;
    int width, height;
    HWND owner;
    CQorSurface mask;
    CQorSurface overlay;
};

CContactPhotoLoader::CContactPhotoLoader() {
    InitializeCriticalSection(&m_state);
    InitializeCriticalSection(&m_read);
}

CContactPhotoLoader::~CContactPhotoLoader() {
    Stop();
    // Every worker, cancelled ones too, ends before what they use goes.
    Reap(true);
    delete m_shown;
    delete m_finished;
    DeleteCriticalSection(&m_read);
    DeleteCriticalSection(&m_state);
}

void CContactPhotoLoader::Reap(bool wait) {
    for (size_t i = 0; i < m_workers.size();) {
        if (WaitForSingleObject(m_workers[i], wait ? INFINITE : 0) == WAIT_OBJECT_0) {
            CloseHandle(m_workers[i]);
            m_workers.erase(m_workers.begin() + long(i));
        } else {
            ++i;
        }
    }
}

const CQorSurface* CContactPhotoLoader::Shown() const { return m_shown && m_shownOid == m_wanted ? m_shown : nullptr; }

void CContactPhotoLoader::Start(LONG oid, int width, int height, HWND owner, HINSTANCE instance) {
    m_wanted = oid;
    // 1. Loading, loaded or known to be missing.
    if (oid == m_current) return;
    // 3. At most one start every 600 ms; the timer asks again for the contact selected then. The
    // difference of the tick counts is signed, so it holds across the counter's wrap.
    if (m_started) {
        LONG wait = LONG(m_startTick + kHoldBack - GetTickCount());
        if (wait > 0) {
            KillTimer(owner, kPhotoTimer);
            SetTimer(owner, kPhotoTimer, UINT(wait), nullptr);
            return;
        }
    }
    // 4.
    Stop();
    Reap(false);
    // 5.
    bool hi = QorIsHiRes();
    if (!m_frame.m_centre.dc) m_frame.Load(owner, instance, hi ? kFrameMaskHigh : kFrameMask, FALSE);
    if (!m_overlay.m_centre.dc) m_overlay.Load(owner, instance, hi ? kOverlayHigh : kOverlay, FALSE);
    m_frame.EnsureSize(width, height);
    m_overlay.EnsureSize(width, height);
    // 6.
    m_startTick = GetTickCount();
    m_started = 1;
    m_current = oid;
    m_width = width, m_height = height, m_owner = owner;
    // 7. Without an item nothing is loaded, and the contact is not asked for again until another was.
    if (!m_session) m_session = CPoomSession::Instance();
    if (!m_session || !m_session->IsInitialised()) return;
    IItem* item = m_session->ItemFromOid(oid);
    if (!item) return;
    auto* load = new (std::nothrow) Load{this, 0, oid, item, m_session, width, height, owner, {}, {}};
    if (!load) {
        item->Release();
        return;
    }
    CopySurface(load->mask, m_frame.m_composed);
    CopySurface(load->overlay, m_overlay.m_composed);
    EnterCriticalSection(&m_state);
    load->number = m_number;
    LeaveCriticalSection(&m_state);
    // 8.
    HANDLE thread = CreateThread(nullptr, 0, &CContactPhotoLoader::ThreadProc, load, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        // No worker: the record and its item go here.
        item->Release();
        delete load;
        return;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    m_workers.push_back(thread);
    ResumeThread(thread);
}

DWORD CContactPhotoLoader::ThreadProc(LPVOID load) {
    if (!load) return 0;
    Work(static_cast<Load*>(load));
    return 1;
}

void CContactPhotoLoader::Work(Load* load) {
    CContactPhotoLoader* loader = load->loader;
    // 1. One picture read at a time, the item released with it.
    EnterCriticalSection(&loader->m_read);
    CQorSurface* decoded = load->session->PictureOfItem(load->item, load->width, load->height, 0, 1);
    load->item->Release();
    load->item = nullptr;
    LeaveCriticalSection(&loader->m_read);
    // 2. Cut to the box from the centre, rounded by the frame's mask, the overlay blended over.
    CQorSurface* shaped = nullptr;
    if (decoded) {
        shaped = new (std::nothrow) CQorSurface;
        if (shaped && SUCCEEDED(shaped->CreateSize(decoded->dc, load->width, load->height, FALSE, TRUE, FALSE, -1))) {
            shaped->FillRect(RECT{0, 0, load->width, load->height}, 0x000000);
            int sx = (decoded->Width() - load->width) / 2, sy = (decoded->Height() - load->height) / 2;
            shaped->Blit(0, 0, load->width, load->height, *decoded, sx > 0 ? sx : 0, sy > 0 ? sy : 0, 0, 255);
            if (load->mask.dc) shaped->AlphaFromGrey(load->mask);
            if (load->overlay.dc) shaped->Blit(0, 0, load->width, load->height, load->overlay, 0, 0, 3, 255);
        } else {
            delete shaped;
            shaped = nullptr;
        }
        delete decoded;
    }
    // 3. Handed over only while this is still the current load; a cancelled one keeps nothing.
    EnterCriticalSection(&loader->m_state);
    if (load->number == loader->m_number) {
        delete loader->m_finished;
        loader->m_finished = shaped;
        loader->m_finishedNumber = load->number;
        loader->m_finishedOid = load->oid;
        loader->m_hasResult = 1;
        shaped = nullptr;
        PostMessageW(load->owner, kPhotoReadyMessage, 0, 0);
    }
    LeaveCriticalSection(&loader->m_state);
    delete shaped;
    delete load;
}

bool CContactPhotoLoader::TakeResult() {
    bool got = false;
    EnterCriticalSection(&m_state);
    if (m_hasResult && m_finishedNumber == m_number) {
        delete m_shown;
        m_shown = m_finished;
        m_shownOid = m_finishedOid;
        m_finished = nullptr;
        m_hasResult = 0;
        got = m_shown != nullptr;
    }
    LeaveCriticalSection(&m_state);
    return got && m_shownOid == m_wanted;
}

void CContactPhotoLoader::Stop() {
    EnterCriticalSection(&m_state);
    ++m_number;
    delete m_finished;
    m_finished = nullptr;
    m_hasResult = 0;
    LeaveCriticalSection(&m_state);
    delete m_shown;
    m_shown = nullptr;
    m_shownOid = 0;
}

void CContactPhotoLoader::Forget(LONG oid) {
    if (oid != m_current && oid != m_shownOid) return;
    Stop();
    m_current = 0;
}

void CContactPhotoLoader::Draw(CQorSurface* surface, int x, int y) {
    const CQorSurface* shown = Shown();
    if (!surface || !shown || !shown->dc) return;
    surface->Blit(x, y, shown->Width(), shown->Height(), *shown, 0, 0, 1, 255);
}

void CContactPhotoLoader::FadeIn(HWND owner, HDC screen, int x, int y, DWORD duration) {
    const CQorSurface* picture = Shown();
    if (!picture || !picture->dc || picture->Width() <= 0 || !screen) return;
    int w = picture->Width(), h = picture->Height();
    CQorSurface background, frame;
    if (FAILED(background.CreateSize(screen, w, h, FALSE, TRUE, FALSE, -1)) ||
        FAILED(frame.CreateSize(screen, w, h, FALSE, TRUE, FALSE, -1)))
        return;
    BitBlt(background.dc, 0, 0, w, h, screen, x, y, SRCCOPY);
    DWORD start = GetTickCount();
    DWORD alpha = 0;
    if (duration == 0) duration = 1;
    for (;;) {
        frame.Blit(0, 0, w, h, background, 0, 0, 0, 255);
        frame.Blit(0, 0, w, h, *picture, 0, 0, 1, BYTE(alpha > 255 ? 255 : alpha));
        BitBlt(screen, x, y, w, h, frame.dc, 0, 0, SRCCOPY);
        if (alpha >= 255) break;
        // Input ends the fade and is left for the main loop; nothing is taken from the queue.
        Sleep(5);
        MSG message;
        if (PeekMessageW(&message, owner, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
            PeekMessageW(&message, owner, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
            break;
        alpha = (GetTickCount() - start) * 255u / duration;
        if (alpha > 255) alpha = 255;
    }
}
