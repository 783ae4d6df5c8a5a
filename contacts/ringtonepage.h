// CRingtonePage: "Set Contact Ringtone": the phone's ring-tone sounds for one contact, each heard
// with a tap before it is chosen, or no ring tone. Ok writes the choice as the contact's own ring
// tone and, when the ring-tone rule file exists, as the contact's rule there.
#pragma once

#include "pimdata/contactlistwnd.h"
#include "pimdata/ringtonerule.h"
#include "pimdata/ringtonerulelist.h"
#include "pimdata/soundfileinfo.h"

class CPoomSession;

// The commands of the rows: a sound, and "- No Ringtone -".
inline constexpr int kRingtoneSoundCommand = 5000;
inline constexpr int kRingtoneNoneCommand = 5001;

class CRingtonePage : public CContactListWnd {
public:
    CRingtonePage();
    ~CRingtonePage() override;

    LRESULT OnCreate(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) override;
    // The list's keys, pen and timers, after which a preview stops when the selection moved.
    LRESULT OnKeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLButtonDown(HWND window, POINT point) override;
    LRESULT OnMouseMove(HWND window, POINT point) override;
    LRESULT OnLButtonUp(HWND window, POINT point) override;
    LRESULT OnTimer(HWND window, WPARAM timerId, LPARAM lParam) override;
    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void OnLeftSoftKey() override;
    void OnRightSoftKey() override;
    void FillList() override;
    void DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) override;

    void Preview();
    // Stops a playing preview when the list's selection is no longer the row it was.
    void StopWhenMoved(int selectedBefore);
    void OnOk();
    void OnCancel();
    // The contact's first rule in the list, or null.
    RingtoneRule* FindContactRule(LONG oid);
    // The sound of the list's row, or null for row 0 and a row outside the sounds.
    const SoundFileInfo* SoundOfRow(int row) const;

    SoundFileInfo m_current{};
    SoundFileInfo* m_sounds = nullptr;
    int m_soundCount = 0;
    CRingtoneRuleList m_rules;
    CPoomSession* m_session = nullptr;
    int m_previewRow = -1;
    int m_playing = 0;
    // The contact the page was opened for; Ok writes to it alone.
    LONG m_contactOid = 0;
};
