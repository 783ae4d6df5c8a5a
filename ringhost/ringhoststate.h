// The phone server's watches on the phone's state values and the suite's settings (messages 1524
// to 1541, posted to the hidden main window), and the readers of single values.
#pragma once

#include <hostce/snapi.h>
#include <hostce/types.h>

// The watch messages.
inline constexpr UINT kMsgIncoming = 1524;
inline constexpr UINT kMsgCallerName = 1525;
inline constexpr UINT kMsgCalling = 1529;
inline constexpr UINT kMsgTalking = 1530;
inline constexpr UINT kMsgBattery = 1531;
inline constexpr UINT kMsgSignal = 1532;
inline constexpr UINT kMsgOperator = 1533;
// With two calls up, a call can end, or the two trade places, without a bit of "Status" changing:
// the count of calls and the current call's number say so.
inline constexpr UINT kMsgCallCount = 1534;
inline constexpr UINT kMsgCallerNumber = 1535;
inline constexpr UINT kMsgIncomingOid = 1539;
inline constexpr UINT kMsgCallerOid = 1540;
inline constexpr UINT kMsgWatchFirst = 1524;
inline constexpr UINT kMsgWatchLast = 1541;

// Bits of the phone's "Status".
inline constexpr DWORD kPhoneStatusIncoming = 0x10000;
inline constexpr DWORD kPhoneStatusCalling = 0x20000;
inline constexpr DWORD kPhoneStatusTalking = 0x20000000;

inline constexpr int kRinghostWatchCount = 18;

// Closes what an earlier call registered, then registers the watches on the window, in message
// order. A registration the broker refuses simply never notifies.
void RegisterStateWatches(HWND window);
// The handle of watch index (0 to 19), null when it holds none.
HREGNOTIFY RinghostWatch(int index);

// Readers of the phone's values: 1 when read (the buffer or number then holds it), else 0 with the
// buffer or number as it was.
int ReadIncomingCallerNumber(WCHAR* buffer, UINT size);
int ReadIncomingCallerName(WCHAR* buffer, UINT size);
int ReadIncomingCallerOid(LONG* oid);
int ReadCallerNumber(WCHAR* buffer, UINT size);
int ReadCallerName(WCHAR* buffer, UINT size);
int ReadCallerOid(LONG* oid);
int ReadSignalStrength(LONG* strength);
int ReadOperatorName(WCHAR* buffer, UINT size);
// The phone's short label of the kind of number, into a buffer of 8 characters.
int ReadLastCallerPropName(WCHAR* buffer);
int ReadActiveCallCount(LONG* count);
// The phone's "Status" bits.
int ReadPhoneStatus(DWORD* status);

// The options of "GeneralOptions", read afresh at every call; an unreadable value switches every
// option on.
int IncomingScreenEnabled();
int PostCallEnabled();
int CheekGuardEnabled();
