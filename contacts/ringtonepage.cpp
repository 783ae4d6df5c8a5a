// CRingtonePage: the contact ring-tone page: the sound list, the preview, and what Ok writes.
#include "contacts/ringtonepage.h"

#include <hostce/crt.h>
#include <hostce/kernel.h>
#include <hostce/sound.h>

#include <new>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "framework/qorwaitcursor.h"
#include "framework/questionbox.h"
#include "pimdata/poomsession.h"
#include "pimdata/ringtoneplayer.h"

namespace {

constexpr WCHAR kNoRingtone[] = u"- No Ringtone -";
// A stored path equal to this marker means the contact has no tone; such a path is neither listed
// nor kept as the current tone.
constexpr WCHAR kNoneMarker[] = u"*none*";
constexpr WCHAR kListFullNotice[] = u"The list of ringtone rules is full. Remove a rule to add a new one.";

// Instance may return null; only an existing player is stopped.
void StopPlayer() {
    if (CRingtonePlayer* player = CRingtonePlayer::Instance()) player->Stop();
}

}  // namespace

CRingtonePage::CRingtonePage() : m_session(CPoomSession::Instance()) {}

CRingtonePage::~CRingtonePage() {
    // The sound list came from SndGetSoundFileList and is released with LocalFree; the player
    // instance is destroyed with the page.
    if (m_sounds) LocalFree(m_sounds);
    m_sounds = nullptr;
    CRingtonePlayer::Destroy();
}

LRESULT CRingtonePage::OnCreate(HWND w, WPARAM wParam, LPARAM lParam) {
    // The wait cursor lasts for the whole of OnCreate, while the phone's sound list and the
    // contact's tone are read.
    CQorWaitCursor wait;
    window = w;
    SNDFILEINFO* sounds = nullptr;
    int count = 0;
    if (SUCCEEDED(SndGetSoundFileList(SND_EVENT_RINGTONELINE1, SND_LOCATION_ALL, &sounds, &count)) && sounds) {
        m_sounds = reinterpret_cast<SoundFileInfo*>(sounds);
        m_soundCount = count;
    }
    CRingtonePlayer::Instance();
    m_current = SoundFileInfo{};
    IItem* item = m_session && m_session->IsInitialised() ? m_session->ItemAt(m_contactIndex) : nullptr;
    if (item) {
        // A failed read or the none marker leaves m_current empty, which the rest of the page
        // treats as no tone. The item is released either way.
        if (!m_session->GetRingtone(item, &m_current) || !wcscmp(m_current.path, kNoneMarker)) m_current = SoundFileInfo{};
        item->Release();
    }
    CContactListWnd::OnCreate(w, wParam, lParam);
    // The oid is taken once here, and OnOk writes only for it.
    m_contactOid = m_contact.contactOid;
    return 1;
}

const SoundFileInfo* CRingtonePage::SoundOfRow(int row) const {
    QorListItem* item = listWindowList.GetItem(row);
    // Row 0 is the No Ringtone row and gives null, which OnOk takes as clearing the tone.
    if (row < 1 || !item) return nullptr;
    // userValue is the index into m_sounds set in FillList, or m_soundCount for the contact's own
    // tone row.
    LONG_PTR i = item->userValue;
    if (i >= 0 && i < m_soundCount) return &m_sounds[i];
    // The contact's own tone, where the phone does not list it.
    if (i == m_soundCount && m_current.path[0]) return &m_current;
    return nullptr;
}

void CRingtonePage::FillList() {
    CQorTouchList& list = listWindowList;
    list.Init(window, window, instance, 0, FALSE);
    list.SetTextColors(0xFFFFFF, 0xFFFFFF, ThemeColor());
    list.SetGlyphStrip(RemapThemeResource(176));
    list.SetSelectionSkin(RemapThemeResource(178));
    list.LoadSkins(window, instance);
    list.Clear();
    list.AddTextItem(kNoRingtone, kRingtoneNoneCommand, 0, 0);
    int selected = 0;
    for (int i = 0; i < m_soundCount; ++i) {
        SoundFileInfo& sound = m_sounds[i];
        // Both strings are cut at their last slot, so the later comparisons stop inside the
        // buffers.
        sound.path[MAX_PATH - 1] = sound.displayName[MAX_PATH - 1] = 0;
        // A sound of another type, with no name or path, or whose path is the none marker gets no
        // row. The rows that remain keep their sound's original index.
        if ((sound.soundType != kSoundTypeFile && sound.soundType != kSoundTypeNone) || !sound.displayName[0] ||
            !sound.path[0] || !CQorStringHelper::Compare(sound.path, kNoneMarker))
            continue;
        // For example, with five sounds where sound 1 is skipped and sound 3 matches, the rows are
        // none, 0, 2, 3, and row 3 is selected with userValue 3.
        list.AddTextItem(sound.displayName, kRingtoneSoundCommand, 0, i);
        // Paths on the phone are the same whatever their letter case.
        if (!selected && m_current.path[0] && !_wcsicmp(sound.path, m_current.path)) selected = list.GetCount() - 1;
    }
    // A tone of the contact's own that the phone does not offer keeps a row, so a plain Ok keeps it.
    if (!selected && m_current.path[0]) {
        // This row's userValue is m_soundCount, one past the last sound, which SoundOfRow maps to
        // m_current. It shows the path when the tone has no display name.
        list.AddTextItem(m_current.displayName[0] ? m_current.displayName : m_current.path, kRingtoneSoundCommand, 0,
                         m_soundCount);
        selected = list.GetCount() - 1;
    }
    // With no match, row 0 (No Ringtone) stays selected.
    list.Select(selected, TRUE);
}

LRESULT CRingtonePage::OnCommand(HWND w, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kRingtoneSoundCommand:
            Preview();
            return 1;
        case kRingtoneNoneCommand:
            // The No Ringtone row ends any preview.
            m_playing = 0;
            StopPlayer();
            return 1;
        default:
            return CContactListWnd::OnCommand(w, wParam, lParam);
    }
}

void CRingtonePage::StopWhenMoved(int selectedBefore) {
    // Each input handler records the selection before the base class runs; a playing preview is
    // stopped only when the selection moved.
    if (!m_playing || listWindowList.m_selected == selectedBefore) return;
    m_playing = 0;
    StopPlayer();
}

LRESULT CRingtonePage::OnKeyDown(HWND w, WPARAM wParam, LPARAM lParam) {
    int before = listWindowList.m_selected;
    LRESULT result = CContactListWnd::OnKeyDown(w, wParam, lParam);
    StopWhenMoved(before);
    return result;
}

LRESULT CRingtonePage::OnLButtonDown(HWND w, POINT point) {
    int before = listWindowList.m_selected;
    LRESULT result = CContactListWnd::OnLButtonDown(w, point);
    StopWhenMoved(before);
    return result;
}

LRESULT CRingtonePage::OnMouseMove(HWND w, POINT point) {
    int before = listWindowList.m_selected;
    LRESULT result = CContactListWnd::OnMouseMove(w, point);
    StopWhenMoved(before);
    return result;
}

// A tap on another row stops the preview here; the row's command that the tap posts starts its own.
LRESULT CRingtonePage::OnLButtonUp(HWND w, POINT point) {
    int before = listWindowList.m_selected;
    LRESULT result = CContactListWnd::OnLButtonUp(w, point);
    StopWhenMoved(before);
    return result;
}

// Press and hold selects the row under the pen.
LRESULT CRingtonePage::OnTimer(HWND w, WPARAM timerId, LPARAM lParam) {
    int before = listWindowList.m_selected;
    LRESULT result = CContactListWnd::OnTimer(w, timerId, lParam);
    StopWhenMoved(before);
    return result;
}

void CRingtonePage::Preview() {
    int row = listWindowList.m_selected;
    // The same row chosen again while it plays stops it, so a second tap toggles the preview off.
    if (row == m_previewRow && m_playing) {
        m_playing = 0;
        StopPlayer();
        return;
    }
    m_playing = 0;
    StopPlayer();
    // The row is recorded even when it plays nothing, so the next tap on it starts playback rather
    // than stopping.
    m_previewRow = row;
    if (row < 1) return;
    const SoundFileInfo* sound = SoundOfRow(row);
    if (!sound) return;
    // A sound without a path beeps instead of playing.
    if (!sound->path[0]) {
        MessageBeep(MB_ICONHAND);
        return;
    }
    CRingtonePlayer* player = CRingtonePlayer::Instance();
    if (!player) return;
    m_playing = 1;
    player->Load(sound->path);
    player->Play();
}

RingtoneRule* CRingtonePage::FindContactRule(LONG oid) {
    for (int i = 0; i < m_rules.GetCount(); ++i) {
        RingtoneRule* rule = m_rules.GetAt(i);
        // Returns the first contact rule for the oid; rules of other kinds are skipped.
        if (rule && rule->kind == RingtoneRuleContact && rule->contactOid == oid) return rule;
    }
    return nullptr;
}

void CRingtonePage::OnOk() {
    m_playing = 0;
    StopPlayer();
    int row = listWindowList.m_selected;
    // With no selected row, the page closes without writing.
    if (!listWindowList.GetItem(row)) return Close(1);
    const SoundFileInfo* sound = SoundOfRow(row);
    // Only the contact the page opened for is written, and nothing once it is gone.
    CPoomSession* session = m_session && m_session->IsInitialised() ? m_session : nullptr;
    // An IndexOfOid below 1 is treated as the contact being gone.
    if (!session || !IsContactOid(m_contactOid) || session->IndexOfOid(m_contactOid) < 1) return Close(1);
    // The file is looked for now, not at opening: a list another program wrote meanwhile is
    // changed, never replaced by this one rule.
    if (QorFileExists(kRingtoneRuleFile)) {
        // For example, a file holding other contacts' rules is loaded, only this contact's rule is
        // replaced or removed, and the others stay.
        m_rules.Load();
        // A file the list refuses to read stays as it is.
        if (m_rules.GetCount() == 0 && QorFileExists(kRingtoneRuleFile)) {
            MessageBeep(MB_ICONHAND);
            return Close(1);
        }
        RingtoneRule* old = FindContactRule(m_contactOid);
        // A full list takes no new rule: it says so before anything is changed, and the page stays.
        if (sound && !old && m_rules.IsFull()) {
            CQuestionBox box;
            box.SetSkin(listWindowBackBuffer ? listWindowBackBuffer : m_backBuffer, m_skinPainter, TRUE, TRUE);
            box.Ask(kListFullNotice, window, instance, 0);
            return;
        }
        if (old) {
            // A rule that cannot be removed stops the write with a beep.
            if (!m_rules.Remove(old)) {
                MessageBeep(MB_ICONHAND);
                return Close(1);
            }
        }
        if (sound) {
            RingtoneRule* rule = new (std::nothrow) RingtoneRule();
            if (rule) {
                rule->kind = RingtoneRuleContact;
                // New rules always ring and vibrate, and carry the contact's display name and a
                // copy of the chosen sound.
                rule->ringType = RingTypeVibrateAndRing;
                rule->contactOid = m_contactOid;
                session->DisplayNameByOid(rule->name, m_contactOid, 1);
                rule->sound = *sound;
                // Only a rule the list refused is deleted here; after the beep, the page still
                // closes with 1.
                if (!m_rules.Add(rule, 1)) {
                    delete rule;
                    MessageBeep(MB_ICONHAND);
                }
            }
        }
    } else if (IItem* item = session->ItemFromOid(m_contactOid)) {
        if (sound)
            session->SetRingtone(item, sound);
        else
            session->ClearRingtone(item);
        item->Release();
    }
    Close(1);
}

void CRingtonePage::OnCancel() {
    m_playing = 0;
    StopPlayer();
    // Cancel closes with 2, Ok with 1.
    Close(2);
}

void CRingtonePage::OnLeftSoftKey() { OnOk(); }
void CRingtonePage::OnRightSoftKey() { OnCancel(); }

void CRingtonePage::DrawTitle(CQorSurface& back, const RECT&, const RECT&) {
    RECT r = m_titleRect;
    r.left += GetSystemMetrics(SM_CXSMICON) / 4;
    QorDrawText(back.dc, u"Set Contact Ringtone", r, DT_NOPREFIX | DT_VCENTER, m_titleFont, 0x333333, TRANSPARENT);
}

void CRingtonePage::DrawSoftKeys(CQorSurface& back, const RECT& client, const RECT&) {
    const RECT& bar = m_softKeyRect;
    // The two keys split at half the client width, not at the bar's midpoint.
    int half = (client.right - client.left) / 2;
    RECT left{bar.left, bar.top, half, bar.bottom}, right{half, bar.top, bar.right, bar.bottom};
    QorDrawTextShadow(back.dc, u"Ok", left, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
    QorDrawTextShadow(back.dc, u"Cancel", right, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
}

void CRingtonePage::DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) {
    int middle = top + (bottom - top) / 2;
    RECT upper{left, top, right, middle}, lower{left, middle, right, bottom};
    UINT flags = DT_VCENTER | kQorEndEllipsis;
    QorDrawTextShadow(surface.dc, u"Current ringtone:", upper, flags, m_nameFont, 0xFFFFFF, 0, TRANSPARENT);
    // Unless the tone has both a display name and a path, the header shows No Ringtone.
    const WCHAR* name = m_current.displayName[0] && m_current.path[0] ? m_current.displayName : kNoRingtone;
    QorDrawTextShadow(surface.dc, name, lower, flags, m_nameFont, 0xFFFFFF, 0, TRANSPARENT);
}
