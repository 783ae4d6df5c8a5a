// CQorWaitCursor: the wait cursor while a slow step runs; the cursor shown before comes back when
// the object goes, on every path out of the step.
#pragma once

#include <hostce/win.h>

class CQorWaitCursor {
public:
    CQorWaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~CQorWaitCursor() { SetCursor(m_previous); }
    CQorWaitCursor(const CQorWaitCursor&) = delete;
    CQorWaitCursor& operator=(const CQorWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};
