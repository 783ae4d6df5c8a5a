// Colour themes: the program's scheme index, its table that turns a theme-0 picture id into the id
// for the scheme and the screen's resolution, and each scheme's main colour.
#pragma once

#include <hostce/types.h>

// The contacts program's key under HKEY_CURRENT_USER, which holds "ColorScheme".
inline constexpr WCHAR kQorContactsKey[] = u"SOFTWARE\\Tovrani\\VeduvZelkin\\Contacts";

// The six schemes, as "ColorScheme" stores them.
enum QorColorScheme { kQorGreen = 0, kQorBlue, kQorOrange, kQorPink, kQorPurple, kQorRed, kQorSchemeCount };

// One row of a remap table: ids[0] is the key (the theme-0 low-resolution id the callers ask
// with); ids[2t] is the low-resolution id and ids[2t + 1] the high-resolution id of scheme t.
struct QorThemeRow {
    UINT ids[12];
};

// The contacts program's table.
extern const QorThemeRow kContactsThemeTable[8];
// The area-code program's table: its glyph strip (both resolutions) and its lists' selection skin
// (one picture for both).
extern const QorThemeRow kCodeatlasThemeTable[2];
// The call options program's table: its selected-row skin, back arrow, popup selection skin and
// glyph strip.
extern const QorThemeRow kRuleboardThemeTable[4];

// The program's scheme index, 0 at start. Any value is kept as given; one outside 0 to 5 remaps
// and colours like scheme 0.
int QorThemeIndex();
void QorSetThemeIndex(int index);
// Reads "ColorScheme" under the contacts program's key into the index; the index keeps its value
// when the read fails.
void QorReadThemeIndex();
// The table RemapThemeResource walks: the contacts program's until a program sets its own.
void QorSetThemeTable(const QorThemeRow* rows, int count);

// The id for the current scheme and resolution; the id itself when no row has it as its key.
UINT RemapThemeResource(UINT id);
// The same walk over any table with a given scheme index.
UINT QorRemapThemeId(const QorThemeRow* rows, int count, int scheme, BOOL hiRes, UINT id);
// The current scheme's main colour.
COLORREF ThemeColor();
COLORREF QorSchemeColor(int scheme);
