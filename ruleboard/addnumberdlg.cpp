// The Add Number dialog: its mode rows, the digits, the drawn keypad and the text built on Ok.
#include "ruleboard/addnumberdlg.h"

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "ruleboard/ruleboardshared.h"

namespace {

// The command every mode row sends; OnCommand passes it to SelectMode.
constexpr int kModeRowCommand = 5000;
// The mark of the chosen mode row.
constexpr int kChosenRowFlag = 2;
// COLORREF keeps red in the low byte and blue in the high byte, and this grey has three equal
// channels, so the byte order does not matter here.
constexpr COLORREF kFrameGrey = 0xC8C8C8;
constexpr COLORREF kBlack = 0x000000;

// Indexed by mode minus one, because the modes start at 1.
const WCHAR* const kModeTexts[] = {u"Full phone number:", u"All numbers starting with:",
                                   u"All numbers with area code:"};
const WCHAR* const kDigitCaptions[10] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};

// Takes a LONG_PTR so that a list row's user value can be tested directly.
bool IsMode(LONG_PTR mode) { return mode >= kMatchFullNumber && mode <= kMatchAreaCode; }

}  // namespace

// For example, mode 2 gives kModeTexts[1], "All numbers starting with:"; 0 or 4 gives null.
const WCHAR* CAddNumberDlg::ModeText(int mode) { return IsMode(mode) ? kModeTexts[mode - 1] : nullptr; }

CAddNumberDlg::CAddNumberDlg() {
    // The dialog starts in full-number mode, so FillModes marks the first row as chosen.
    result.kind = kMatchFullNumber;
    buttonFont = QorCreateFont(GetSystemMetrics(SM_CXSMICON), 700, TRUE, u"Tahoma", 0, 0, FALSE);
}

CAddNumberDlg::~CAddNumberDlg() {
    numberFrame.Reset();
    clearButton.Reset();
    for (CQorButton& button : digitButtons) button.Reset();
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&buttonFont));
}

LRESULT CAddNumberDlg::OnCreate(HWND, WPARAM, LPARAM) {
    FillModes();
    return Handled();
}

void CAddNumberDlg::FillModes() {
    CQorTouchList& list = Ruleboard().pageList;
    // The list is shared with the other pages, so it is set up again and emptied before this
    // dialog's rows go in.
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    // Each row carries its mode as its user value, which SelectMode reads back; only the row equal
    // to result.kind gets the chosen mark.
    for (int mode = kMatchFullNumber; mode <= kMatchAreaCode; ++mode)
        list.AddTextItem(ModeText(mode), kModeRowCommand, DWORD(mode) == result.kind ? kChosenRowFlag : 0, mode);
    list.Select(0, TRUE);
}

LRESULT CAddNumberDlg::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    CQorTouchList& list = Ruleboard().pageList;
    // Layout runs only at full-screen size and only once the list has rows, because ItemHeight(0)
    // needs a row.
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN) && HIWORD(lParam) == GetSystemMetrics(SM_CYSCREEN) &&
        list.GetCount() > 0) {
        const RECT& c = m_contentRect;
        // The list keeps the height of three rows, one per mode.
        KeepListRect(c.left, c.top, c.right - c.left, 3 * list.ItemHeight(0));
        Layout();
    }
    return 1;
}

// The frame and "Clear" in a row below the mode rows, the ten digits in two rows of five under them.
void CAddNumberDlg::Layout() {
    const RECT& c = m_contentRect;
    int l = c.left, r = c.right;
    // With s = 16, g = 2 and the buttons sit 2 apart (s / 8); i is the icon height, used for each
    // row of keys.
    int s = GetSystemMetrics(SM_CXSMICON), g = (s / 4) / 2, i = GetSystemMetrics(SM_CYICON);
    int y0 = c.top + 3 * Ruleboard().pageList.ItemHeight(0) + 1;
    // The frame leaves two and a half icon heights on its right for "Clear".
    RECT frame{l + g, y0 + g, r - (5 * i) / 2 - g, y0 + i - g};
    numberFrame.Set(frame, kFrameGrey, kFrameGrey, kWhite, kBlack, kFrameBevel, nullptr);
    CreateGreyButton(clearButton, RECT{frame.right + s / 8, frame.top, r, frame.bottom}, u"Clear", window,
                     kClearDigitsMessage);
    // For example, l = 0, r = 240, s = 16 gives h = (240 - 8) / 5 = 46; key k starts at 2 + 48k,
    // so the fifth key ends at 194 + 46 = 240.
    int h = (r - (s / 4) * 2 - l) / 5;
    int top = y0 + i + s / 8;
    for (int d = 0; d < 10; ++d) {
        int k = d % 5;
        // Digits 0 to 4 form the first row; 5 to 9 sit one icon height and a gap lower.
        int rowTop = d < 5 ? top : top + i + s / 8;
        int x = l + s / 8 + k * (h + s / 8);
        // Each key posts kFirstDigitMessage plus its digit, and OnUserMessage subtracts it back.
        CreateGreyButton(digitButtons[d], RECT{x, rowTop, x + h, rowTop + i}, kDigitCaptions[d], window,
                         kFirstDigitMessage + UINT(d));
    }
}

LRESULT CAddNumberDlg::OnChar(HWND, WPARAM wParam, LPARAM) {
    WCHAR c = WCHAR(wParam);
    // Any other character is dropped, yet the call still returns 1.
    if (c >= u'0' && c <= u'9') AppendDigit(c - u'0');
    return 1;
}

LRESULT CAddNumberDlg::OnUserMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (message == kClearDigitsMessage) {
        ClearDigits();
        return 1;
    }
    if (message >= kFirstDigitMessage && message < kFirstDigitMessage + 10) {
        AppendDigit(int(message - kFirstDigitMessage));
        return 1;
    }
    return -1;
}

LRESULT CAddNumberDlg::OnLButtonDown(HWND w, POINT point) {
    // The base page gets the pen first; when it takes the press, no button sees it, and at most
    // one digit key does.
    if (COptionsPage::OnLButtonDown(w, point)) return -1;
    if (clearButton.OnPenDown(point)) return -1;
    for (CQorButton& button : digitButtons)
        if (button.OnPenDown(point)) break;
    return -1;
}

LRESULT CAddNumberDlg::OnLButtonUp(HWND w, POINT point) {
    if (COptionsPage::OnLButtonUp(w, point)) return -1;
    if (clearButton.OnPenUp(point)) return -1;
    for (CQorButton& button : digitButtons)
        if (button.OnPenUp(point)) break;
    return -1;
}

LRESULT CAddNumberDlg::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case IDOK:
            // Ok is handed to the list as a Return key press; the digits are accepted through the
            // left soft key.
            Ruleboard().pageList.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kModeRowCommand:
            SelectMode();
            return 1;
        default:
            return -1;
    }
}

void CAddNumberDlg::SelectMode() {
    CQorTouchList& list = Ruleboard().pageList;
    QorListItem* chosen = list.GetItem(list.m_selected);
    // No selection, a value that is no mode, or the current mode again all leave the state and the
    // typed digits as they are.
    if (!chosen || !IsMode(chosen->userValue) || DWORD(chosen->userValue) == result.kind) return;
    for (int n = 0; n < list.GetCount(); ++n)
        if (QorListItem* item = list.GetItem(n)) item->flags = item == chosen ? kChosenRowFlag : 0;
    result.kind = DWORD(chosen->userValue);
    digits[0] = 0;
    RedrawContent();
}

void CAddNumberDlg::AppendDigit(int digit) {
    // A twelfth digit (past kMaxTypedDigits) is ignored, so the 256-character buffer never fills.
    if (digit < 0 || digit > 9 || CQorStringHelper::Length(digits) >= kMaxTypedDigits) return;
    CQorStringHelper::AppendChar(digits, 256, WCHAR(u'0' + digit));
    RedrawContent();
}

void CAddNumberDlg::ClearDigits() {
    digits[0] = 0;
    RedrawContent();
}

void CAddNumberDlg::RedrawContent() {
    if (window) InvalidateRect(window, &m_contentRect, FALSE);
}

void CAddNumberDlg::Accept() {
    // Emptied first, so that an ending with 2 leaves no earlier text behind.
    result.text[0] = 0;
    WCHAR text[kNumberTextChars] = {};
    int built = 0;
    switch (result.kind) {
        case kMatchFullNumber:
            built = FormatFullNumber(digits, text);
            break;
        case kMatchStartsWith:
            built = FormatNumberPrefix(digits, text);
            break;
        case kMatchAreaCode:
            built = FormatRegionCode(digits, text);
            break;
        default:
            EndModal(2);
            return;
    }
    // Ending with 1 needs both a nonzero return and a nonempty text; the block-list page adds an
    // entry only on 1 with text.
    if (built && text[0]) {
        CQorStringHelper::Copy(result.text, 256, text);
        EndModal(1);
    } else {
        EndModal(2);
    }
}

// The right soft key ends with 2, the same value as a failed Ok.
void CAddNumberDlg::OnRightSoftKey() { EndModal(2); }
void CAddNumberDlg::OnLeftSoftKey() { Accept(); }

void CAddNumberDlg::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Add Number");
}

void CAddNumberDlg::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, OkCancelChooserKeys);
}

int CAddNumberDlg::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    Ruleboard().pageList.Draw(backBuffer, client, clip);
    numberFrame.Paint(backBuffer.dc);
    RECT box = numberFrame.Rect();
    // The digits are right-aligned, inset a quarter of an icon from the frame's right edge.
    box.right -= GetSystemMetrics(SM_CXSMICON) / 4;
    QorDrawText(backBuffer.dc, digits, box, DT_RIGHT | DT_VCENTER, m_titleFont, kBlack, TRANSPARENT);
    clearButton.Paint(buttonFont, backBuffer.dc);
    for (CQorButton& button : digitButtons) button.Paint(buttonFont, backBuffer.dc);
    return 1;
}
