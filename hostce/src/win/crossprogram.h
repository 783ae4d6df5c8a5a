// How a message travels to a window of another program: its parameters as they are, its text or
// block in the frame, or not at all when the platform would read a parameter as a pointer into the
// sender's memory and nothing carries what it points to.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/wire.h"

namespace hostce {

enum class CrossProgram {
    Plain,     // numbers only: wParam and lParam pass as they are
    CopyData,  // WM_COPYDATA: the block travels in the frame
    SetText,   // WM_SETTEXT: the text travels in the frame
    GetText,   // WM_GETTEXT: the reply's text comes back in the frame, cut to the sender's buffer
    Refused,   // a pointer nothing carries: never delivered, a send returns 0
};

inline CrossProgram CrossProgramKind(uint32_t message) {
    switch (message) {
        case 0x004A:
            return CrossProgram::CopyData;
        case 0x000C:
            return CrossProgram::SetText;
        case 0x000D:
            return CrossProgram::GetText;
        case 0x0001:  // WM_CREATE: CREATESTRUCT
        case 0x001A:  // WM_SETTINGCHANGE: a section name
        case 0x001B:  // WM_DEVMODECHANGE: a device name
        case 0x0024:  // WM_GETMINMAXINFO
        case 0x002B:  // WM_DRAWITEM
        case 0x002C:  // WM_MEASUREITEM
        case 0x002D:  // WM_DELETEITEM
        case 0x0039:  // WM_COMPAREITEM
        case 0x0046:  // WM_WINDOWPOSCHANGING
        case 0x0047:  // WM_WINDOWPOSCHANGED
        case 0x004E:  // WM_NOTIFY
        case 0x0053:  // WM_HELP
        case 0x007C:  // WM_STYLECHANGING
        case 0x007D:  // WM_STYLECHANGED
        case 0x0081:  // WM_NCCREATE
        case 0x0083:  // WM_NCCALCSIZE
        case 0x0087:  // WM_GETDLGCODE: the message in hand
        case 0x00B0:  // EM_GETSEL
        case 0x00B2:  // EM_GETRECT
        case 0x00B3:  // EM_SETRECT
        case 0x00B4:  // EM_SETRECTNP
        case 0x00C2:  // EM_REPLACESEL
        case 0x00C4:  // EM_GETLINE
        case 0x00CB:  // EM_SETTABSTOPS
        case 0x00E3:  // SBM_GETRANGE
        case 0x00E9:  // SBM_SETSCROLLINFO
        case 0x00EA:  // SBM_GETSCROLLINFO
        case 0x0110:  // WM_INITDIALOG: the dialog's own parameter, often its object
        case 0x0113:  // WM_TIMER: a timer callback
        case 0x0140:  // CB_GETEDITSEL
        case 0x0143:  // CB_ADDSTRING
        case 0x0145:  // CB_DIR
        case 0x0148:  // CB_GETLBTEXT
        case 0x014A:  // CB_INSERTSTRING
        case 0x014C:  // CB_FINDSTRING
        case 0x014D:  // CB_SELECTSTRING
        case 0x0152:  // CB_GETDROPPEDCONTROLRECT
        case 0x0158:  // CB_FINDSTRINGEXACT
        case 0x0180:  // LB_ADDSTRING
        case 0x0181:  // LB_INSERTSTRING
        case 0x0189:  // LB_GETTEXT
        case 0x018C:  // LB_SELECTSTRING
        case 0x018D:  // LB_DIR
        case 0x018F:  // LB_FINDSTRING
        case 0x0191:  // LB_GETSELITEMS
        case 0x0192:  // LB_SETTABSTOPS
        case 0x0198:  // LB_GETITEMRECT
        case 0x01A2:  // LB_FINDSTRINGEXACT
            return CrossProgram::Refused;
        default:
            return CrossProgram::Plain;
    }
}

// The longest text WM_SETTEXT and WM_GETTEXT carry between programs, in UTF-16 units: it and
// its frame's header fit in one frame.
constexpr uint32_t kMaxCrossText = 32 * 1024 - 64;

// The longest class name RegisterClass takes and the longest window title, in UTF-16 units; a
// longer title is cut where it is set. A window's frame to the device, with both at their
// longest, fits in one frame.
constexpr uint32_t kMaxClassName = 256;
constexpr uint32_t kMaxTitle = 32000;
static_assert(64 + 2 * (kMaxClassName + kMaxTitle) <= wire::kMaxFrame);

// A title as a window keeps it: cut to kMaxTitle, never between the two halves of a character.
inline std::u16string CutTitle(std::u16string_view text) {
    size_t n = std::min<size_t>(text.size(), kMaxTitle);
    if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return std::u16string(text.substr(0, n));
}

}  // namespace hostce
