// Colour themes: scheme index, remap tables and the schemes' main colours.
#include "framework/qortheme.h"

#include "framework/qorhelpers.h"
#include "framework/qorregistry.h"

namespace {

int themeIndex = 0;
const QorThemeRow* themeRows = kContactsThemeTable;
int themeRowCount = 8;

const COLORREF kSchemeColors[kQorSchemeCount] = {0x39AF77, 0x8B6022, 0x1F5E8E, 0x581F8E, 0x8B226A, 0x0D0DA0};

// "ColorScheme" is shared registry input that any program may have written: a value outside the
// six schemes is read as Green.
int ValidScheme(int scheme) { return scheme >= 0 && scheme < kQorSchemeCount ? scheme : kQorGreen; }

}  // namespace

const QorThemeRow kContactsThemeTable[8] = {
    {{256, 254, 251, 180, 260, 258, 265, 263, 268, 266, 273, 271}},  // tab bar picture
    {{255, 257, 250, 252, 259, 261, 264, 262, 267, 269, 272, 270}},  // tab bar picture
    {{146, 306, 231, 228, 234, 235, 240, 241, 244, 245, 248, 249}},  // selection frame of the favourites grid
    {{136, 137, 229, 230, 232, 233, 238, 239, 242, 243, 246, 247}},  // glow behind the focused tab's icon
    {{156, 227, 210, 207, 212, 211, 217, 218, 221, 222, 226, 223}},  // selected row of the contact card
    {{155, 152, 208, 209, 213, 214, 215, 216, 219, 220, 225, 224}},  // back arrow of the card and list windows
    {{178, 178, 202, 202, 203, 203, 204, 204, 205, 205, 206, 206}},  // selection skin of touch lists
    {{176, 177, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201}},  // glyph strip of touch lists
};

const QorThemeRow kCodeatlasThemeTable[2] = {
    {{144, 145, 151, 152, 158, 159, 165, 166, 172, 173, 179, 180}},  // glyph strip: title box, drop arrow, lists
    {{146, 146, 153, 153, 160, 160, 167, 167, 174, 174, 181, 181}},  // selection skin of the popup lists
};

const QorThemeRow kRuleboardThemeTable[4] = {
    {{149, 150, 156, 157, 163, 164, 170, 171, 177, 178, 184, 185}},  // selected row of the pages' lists
    {{147, 148, 154, 155, 161, 162, 168, 169, 175, 176, 182, 183}},  // arrow beside "Back"
    {{146, 146, 153, 153, 160, 160, 167, 167, 174, 174, 181, 181}},  // selection skin of the popup list
    {{144, 145, 151, 152, 158, 159, 165, 166, 172, 173, 179, 180}},  // glyph strip of both lists
};

int QorThemeIndex() { return themeIndex; }

void QorSetThemeIndex(int index) { themeIndex = index; }

void QorReadThemeIndex() {
    DWORD value = 0;
    if (SUCCEEDED(QorRegReadDword(kQorContactsKey, u"ColorScheme", &value))) themeIndex = int(value);
}

void QorSetThemeTable(const QorThemeRow* rows, int count) {
    themeRows = rows;
    themeRowCount = rows ? count : 0;
}

UINT QorRemapThemeId(const QorThemeRow* rows, int count, int scheme, BOOL hiRes, UINT id) {
    int t = ValidScheme(scheme);
    for (int i = 0; i < count; ++i)
        if (rows[i].ids[0] == id) return rows[i].ids[2 * t + (hiRes ? 1 : 0)];
    return id;
}

UINT RemapThemeResource(UINT id) { return QorRemapThemeId(themeRows, themeRowCount, themeIndex, QorIsHiRes(), id); }

COLORREF QorSchemeColor(int scheme) { return kSchemeColors[ValidScheme(scheme)]; }

COLORREF ThemeColor() { return QorSchemeColor(themeIndex); }
