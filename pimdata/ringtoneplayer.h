// CRingtonePlayer: the contacts program's preview of a ring tone: the phone's media player control,
// made invisibly through COM, one per process, made on first use and destroyed when the ring-tone
// page closes.
#pragma once

#include <hostce/wmp.h>

class CRingtonePlayer {
public:
    // The player, made on first use; null when it cannot be allocated.
    static CRingtonePlayer* Instance();
    // Destroys the instance; the next Instance makes a new one.
    static void Destroy();

    // Starts COM for the thread and makes the control, invisible; without the control the player
    // plays nothing.
    CRingtonePlayer();
    ~CRingtonePlayer();
    CRingtonePlayer(const CRingtonePlayer&) = delete;
    CRingtonePlayer& operator=(const CRingtonePlayer&) = delete;

    // 1 when the control took the file; 0 when the file does not exist (the control's file is then
    // closed) or the control refused it.
    int Load(const WCHAR* path);
    void Play();
    void Stop();
    void ReleaseControl();

    IWMPPlayer* m_player = nullptr;
    int m_comStarted = 0;
};
