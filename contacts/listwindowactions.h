// What the call details, conversation and SMS windows share: the call and the SMS reply their
// menus start, the menu's place on the screen, the title, and the contact card they open for their
// contact.
#pragma once

#include <hostce/win.h>

#include "framework/qorpage.h"

class CContactCard;
class CContactListWnd;

// The action values the windows' menu items carry.
inline constexpr LONG_PTR kListWindowCallAction = 6000;
inline constexpr LONG_PTR kListWindowSmsReplyAction = 6001;
inline constexpr LONG_PTR kListWindowDetailsAction = 6002;
inline constexpr LONG_PTR kListWindowAddContactAction = 6004;

// The menu in the shared list windows' menu, filled by the caller: selection on the first row,
// opened over the right three quarters of the screen above the soft keys.
void ShowListWindowMenu(CQorPage& page);
// The window's title in the title band, dark grey, a little in from the left.
void DrawListWindowTitle(CQorPage& page, CQorSurface& back, const WCHAR* title);

// Whether "Contact details" may open the card: details allowed, a card and a real contact.
bool CanOpenCard(int allowDetails, const CContactCard* card, LONG contactOid);
// Readies the card for the contact as a window opens it, when it may: its position in the folder,
// no conversation entry, the opener's back buffer and skin. false when it may not or the contact is
// not found.
bool PrepareCard(int allowDetails, CContactCard* card, LONG contactOid, CQorPage& opener);

// The Call, SMS Reply and Contact details items of a window's menu: a call or a reply started, or a
// card that did not end with Back, closes the window with 2. Call and SMS Reply do nothing without a
// number; a number with nothing to dial is refused with the beep and a word. false for any other
// action.
bool RunListWindowAction(CContactListWnd& window, LONG_PTR action, const WCHAR* number, int allowDetails,
                         CContactCard* card, LONG contactOid);
