// The lookup window: layout from the icon sizes, the keypad and the entry, the search in both
// lists, the turning globe, the rows of facts, the popups and the colour schemes.
#include "codeatlas/codelookupwnd.h"

#include <hostce/kernel.h>

#include <algorithm>
#include <tuple>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpicture.h"
#include "framework/qorregistry.h"
#include "framework/qorscale.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"

namespace {

using Str = CQorStringHelper;

// Runs the code lookup as one page with three views held in m_page. The search view has the entry,
// keypad, Clear and Locate and the list selector; the result view shows nine rows of facts beside
// the globe; the about view is drawn over a dimmed search view. Fonts and boxes scale from the
// system icon sizes. LoadImages decodes and cuts the skins and loads the code table, and LayOut
// sizes the skins. Locate looks the typed number up in both lists, and a hit starts a timer that
// turns the globe until it reaches the entry's frame, when the result view is shown. Painting
// draws only what the clip rectangle meets, and handlers return 1 when they used an event and -1
// when not.
constexpr COLORREF kBlack = 0x000000;

// Drawn one per line, centred, on the about view; the empty strings leave blank lines.
const WCHAR* const kAboutLines[] = {u"Codeatlas 1.0",      u"", u"Area and country codes",
                                    u"on a turning globe", u"", u"Made by the vesk project"};

// Text drawn once in black at the offset and then in white in place.
void ShadowText(HDC dc, const WCHAR* text, const RECT& r, UINT format, HFONT font, int dx, int dy,
                COLORREF colour = kWhite) {
    RECT moved{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    QorDrawText(dc, text, moved, format, font, kBlack, TRANSPARENT);
    QorDrawText(dc, text, r, format, font, colour, TRANSPARENT);
}

// The population with a "," before every group of three digits from the right.
void GroupDigits(int value, WCHAR* out, size_t capacity) {
    // 16 characters hold any 32-bit int with its sign and terminator, at most 12 characters.
    WCHAR digits[16];
    Str::PrintInt(digits, value);
    int length = Str::Length(digits), lead = digits[0] == u'-' ? 1 : 0;
    size_t n = 0;
    for (int i = 0; i < length && n + 1 < capacity; ++i) {
        int left = length - i;  // digits from here to the end
        // A comma goes before a digit when a multiple of three digits remain and that digit is not
        // the first after any sign. 1234567 gives 1,234,567, and -1234 gives -1,234.
        if (i > lead && left % 3 == 0 && n + 2 < capacity) out[n++] = u',';
        out[n++] = digits[i];
    }
    out[n] = 0;
}

// A surface h x h holding cell `cell` of a strip of square cells, copied with its mask.
HRESULT CutCell(const CQorSurface& strip, int cell, CQorSurface* out) {
    int h = strip.Height();
    // Rejects a strip with no DC, no height, or too little width for the cell: cell 7 of a
    // 20-pixel-high strip needs a width of at least 160.
    if (!strip.dc || h <= 0 || strip.Width() < (cell + 1) * h) return E_INVALIDARG;
    HRESULT hr = out->CreateSize(strip.dc, h, h, FALSE, TRUE, TRUE, strip.Bpp());
    if (FAILED(hr)) return hr;
    out->EnsureAlpha(TRUE);
    // The cell starts at cell * h pixels across the strip, for example x 40 for cell 2 at height
    // 20.
    return out->Blit(0, 0, h, h, strip, cell * h, 0, 2, 255);
}

}  // namespace

CCodeLookupWnd::CCodeLookupWnd() {
    int icon = GetSystemMetrics(SM_CXICON);
    // Heights follow the large icon width. With a 32-pixel icon they are 13, 16, 24 and 21 for the
    // small title, caption, key and entry fonts.
    m_titleSmallFont = QorCreateFont(icon * 4 / 9 - 1, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_captionFont = QorCreateFont(icon / 2, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    m_keyFont = QorCreateFont(icon * 3 / 4, 400, TRUE, u"Tahoma", 0, 0, FALSE);
    m_entryFont = QorCreateFont(icon * 2 / 3, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    QorSetThemeTable(kCodeatlasThemeTable, 2);
    DWORD scheme = 0;
    // When "ColorScheme" cannot be read, the theme index stays as QorSetThemeTable left it.
    if (SUCCEEDED(QorRegReadDword(kQorContactsKey, u"ColorScheme", &scheme))) QorSetThemeIndex(int(scheme));
}

// The string helper is the program's to delete once this object and its members are gone.
CCodeLookupWnd::~CCodeLookupWnd() {
    for (HFONT* font : {&m_titleSmallFont, &m_captionFont, &m_keyFont, &m_entryFont})
        QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(font));
    m_popupMenu.Clear();
    m_table.Clear();
    // The picture is released only when one was loaded; the cached frames are members and go with
    // the object.
    if (m_globePicture) m_globePicture->Release();
}

// The globe box is 100 pixels square, or 200 on a high-resolution screen; layout, frames and the
// marker all use this size.
int CCodeLookupWnd::GlobeSize() const { return QorIsHiRes() ? 200 : 100; }

const CQorSurface* CCodeLookupWnd::GlobeFrame(int frame) {
    if (!m_globePicture || frame < 0 || frame >= kGlobeFrames) return nullptr;
    // Each frame is made once and kept: a frame that already has a DC is returned without decoding
    // again.
    CQorSurface& made = m_globeFrames[frame];
    if (made.dc) return &made;
    // Frame n is the n-th square of the picture's strip, doubled on a high-resolution screen.
    ImageInfo info{};
    if (FAILED(m_globePicture->GetImageInfo(&info))) return nullptr;
    int side = int(info.Height);
    RECT part{frame * side, 0, (frame + 1) * side, side};
    // The picture's height is the frame side, and frames sit side by side, so frame 3 of a
    // 100-high strip is x 300 to 400. A frame past the picture's width gives null.
    if (side <= 0 || part.right > LONG(info.Width)) return nullptr;
    // The back buffer's DC is the reference while the page runs; before, the desktop's.
    CQorSurface decoded;
    HRESULT hr = m_backBuffer && m_backBuffer->dc
                     ? QorDecodeImageWithDc(&decoded, m_backBuffer->dc, TRUE, side, side, info.PixelFormat,
                                            m_globePicture, &part)
                     : QorDecodeImage(&decoded, GetDesktopWindow(), TRUE, side, side, info.PixelFormat,
                                      m_globePicture, &part);
    if (FAILED(hr)) return nullptr;
    int G = GlobeSize();
    // When the picture already has the globe's size, the decoded surface is taken over. Otherwise
    // it is scaled by nearest neighbour, for example from 100 to 200 on a high-resolution screen.
    if (G == side) {
        made.TakeOver(decoded);
    } else if (FAILED(QorResizeSurfaceNearest(&decoded, &made, G, G, FALSE, kQorKeyColor))) {
        return nullptr;
    }
    return made.dc ? &made : nullptr;
}

// ---- Pictures ----

void CCodeLookupWnd::LoadImages(HWND reference, HINSTANCE instance) {
    bool hi = QorIsHiRes();
    UINT panel = hi ? 136 : 135, key = hi ? 133 : 132, pressed = hi ? 111 : 110;
    // Two skins share each picture: it is decoded once and cut for both.
    for (auto [first, second, id] : {std::tuple{&m_panelSkin, &m_resultSkin, panel},
                                     {&m_buttonSkin, &m_keySkin, key},
                                     {&m_buttonPressedSkin, &m_keyPressedSkin, pressed}}) {
        // A pair whose two skins already have centres is skipped, so a later call from NextScheme
        // decodes nothing for it.
        if (first->m_centre.dc && second->m_centre.dc) continue;
        CQorSurface picture;
        bool decoded = SUCCEEDED(QorLoadGif(&picture, id, reference, instance, TRUE));
        for (CQorNineSlice* skin : {first, second}) {
            if (skin->m_centre.dc) continue;
            if (decoded)
                skin->Cut(picture, FALSE);
            else
                skin->Free();
        }
    }

    // The title skin and drop arrow are cut from cells 7 and 2 of the theme-remapped strip. They
    // are redone only when missing, which NextScheme arranges by freeing them.
    if (!m_titleSkin.m_centre.dc || !m_dropArrow.dc) {
        CQorSurface strip, cell;
        if (SUCCEEDED(QorLoadGif(&strip, RemapThemeResource(144), reference, instance, TRUE))) {
            if (!m_titleSkin.m_centre.dc && SUCCEEDED(CutCell(strip, 7, &cell))) m_titleSkin.Cut(cell, FALSE);
            if (!m_dropArrow.dc) CutCell(strip, 2, &m_dropArrow);
        }
    }

    // The globe's frames are made as they are shown; the one the first paint needs is made here,
    // before the window, while the memory just freed by the other pictures is still at hand.
    if (!m_globePicture) QorLoadImage(131, instance, &m_globePicture);
    GlobeFrame(m_globeFrame);

    // The popup menu takes the theme colour and theme-remapped skins, so these steps are meant to
    // run again after each scheme change.
    m_popupMenu.SetTextColors(kWhite, kWhite, ThemeColor());
    m_popupMenu.SetFrameSkin(137);
    m_popupMenu.SetGlyphStrip(RemapThemeResource(144));
    m_popupMenu.SetSelectionSkin(RemapThemeResource(146));
    m_popupMenu.LoadSkins(reference, instance);

    m_table.SetModule(instance);
    // The code table loads together with the pictures, so lookups have data only after LoadImages;
    // NextScheme's call loads it again.
    m_table.Load();
    QorTrace(u"Images Loaded");
}

// ---- Layout ----

LRESULT CCodeLookupWnd::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    RECT client{0, 0, LOWORD(lParam), HIWORD(lParam)};
    // Layout runs only for a client the size of the screen; any other size keeps the last layout.
    if (client.right == GetSystemMetrics(SM_CXSCREEN) && client.bottom == GetSystemMetrics(SM_CYSCREEN)) LayOut(client);
    return 1;
}

void CCodeLookupWnd::LayOut(const RECT& c) {
    const int l = c.left, t = c.top, r = c.right, b = c.bottom;
    // Everything scales from the small icon s, the large icon i and the margin m = 2 * (s / 4).
    // With s 16 and i 32, m is 8.
    const int s = GetSystemMetrics(SM_CXSMICON), i = GetSystemMetrics(SM_CXICON), m = 2 * (s / 4), G = GlobeSize();
    auto box = [](int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; };
    m_titleBox = box(l + m, t + m, r - m, t + m + s * 3 / 2);
    m_titleTextBox = box(m_titleBox.left + m, m_titleBox.top, m_titleBox.right, m_titleBox.bottom);
    // The globe hangs from the title's right end, G tall against a title of s * 3 / 2, so it
    // reaches down over the panel.
    m_globeBox = box(m_titleBox.right - G, m_titleBox.top, m_titleBox.right, m_titleBox.top + G);
    int panelTop = m_titleBox.bottom + m;
    m_panelBox = box(l + m, panelTop, r - m, panelTop + i * 8 / 3);
    // The result box starts where the panel starts but reaches down to just above the soft keys,
    // which are i * 3 / 4 high.
    m_resultBox = box(m_panelBox.left, m_panelBox.top, m_panelBox.right, b - i * 3 / 4 - m);
    int entryTop = m_panelBox.top + (s / 4) * 3;
    m_entryBox = box(m_panelBox.left + 2 * m, entryTop, m_globeBox.left - 2 * m, entryTop + s * 17 / 10);
    // With s 16, the panel at x 8 and the globe at x 132, each of Clear and Locate is (4 + 124) /
    // 2 = 64 wide.
    int wide = (s / 4 - m_panelBox.left + m_globeBox.left) / 2;
    int clearLeft = m_panelBox.left + s / 4;
    m_clearBox = box(clearLeft, m_entryBox.bottom + m, clearLeft + wide, m_panelBox.bottom - s / 4);
    int locateLeft = m_clearBox.right + s / 4;
    m_locateBox = box(locateLeft, m_clearBox.top, locateLeft + wide, m_clearBox.bottom);
    int searchTop = m_panelBox.bottom + s / 4;
    m_searchByBox = box(m_panelBox.left, searchTop, m_panelBox.right, searchTop + s * 3 / 2);
    m_searchByLabelBox = box(m_searchByBox.left + m, m_searchByBox.top, m_searchByBox.right, m_searchByBox.bottom);
    m_searchByValueBox = box(m_searchByBox.left, m_searchByBox.top, m_searchByBox.right - m, m_searchByBox.bottom);
    m_menuKeyBox = box(l, b - i * 3 / 4, r - (r - l) / 2, b);
    m_rightKeyBox = box(l + (r - l) / 2, b - i * 3 / 4, r, b);

    // The keypad: one row of ten where two rows of five do not fit above the soft keys.
    const int K = i * 5 / 4, below = m_searchByBox.bottom;
    // Two rows need room for 2K between the search-by box and the soft keys. With i 32, K is 40,
    // so the space left after the s / 4 * 3 deduction must be at least 80.
    if ((b - (s / 4) * 3 - below) / 2 < K) {
        int P = (r - l) / 10, top = below + s / 4;
        for (int k = 0; k < 10; ++k) m_keyBoxes[k] = box(l + k * P, top, l + (k + 1) * P, top + K);
    } else {
        // The two rows are centred in the space above the soft keys and the s / 4 gap, with s / 4
        // between them.
        int P = (r - l) / 5, t1 = below + (b - i - s / 4 - 2 * K - below) / 2, t2 = t1 + K + s / 4;
        for (int k = 0; k < 10; ++k) {
            int col = k % 5, top = k < 5 ? t1 : t2;
            m_keyBoxes[k] = box(l + col * P, top, l + (col + 1) * P, top + K);
        }
    }

    // The rows of facts: the code and the place, a gap of one row, then the rest.
    int y = m_panelBox.top + m;
    // Nine rows of height s from the panel's top. Row 4 starts after one empty row, so the rows
    // span ten heights.
    for (int n = 0; n < 9; ++n) {
        if (n == 4) y += s;
        m_rowBoxes[n] = box(m_panelBox.left + m, y, m_panelBox.right - m, y + s);
        y += s;
    }

    // The key skins take key 0's size, which fits every key because all ten boxes have the same
    // width and height.
    auto sizeOf = [](CQorNineSlice& skin, const RECT& rc) { skin.EnsureSize(rc.right - rc.left, rc.bottom - rc.top); };
    sizeOf(m_keySkin, m_keyBoxes[0]);
    sizeOf(m_keyPressedSkin, m_keyBoxes[0]);
    sizeOf(m_buttonSkin, m_clearBox);
    sizeOf(m_buttonPressedSkin, m_clearBox);
    sizeOf(m_panelSkin, m_panelBox);
    sizeOf(m_resultSkin, m_resultBox);
    sizeOf(m_titleSkin, m_titleBox);
    // Clearing the flag makes the entry frame rebuild for the new box at its next paint.
    m_entryFrame.Reset();
    m_entryFrameSet = 0;
}

// ---- Typing and locating ----

int CCodeLookupWnd::AppendDigit(int digit) {
    // Digits are taken only on the search view.
    if (m_page != kSearchPage || digit < 0 || digit > 9) return 0;
    int length = Str::Length(m_entryText);
    // At most three digits, or four when the first is 1: "44" takes a third digit but "447" takes
    // none, while "120" can become "1204".
    if (length > 3 || (length > 2 && m_entryText[0] != u'1')) return 0;
    Str::AppendChar(m_entryText, WCHAR(u'0' + digit));
    Redraw(m_entryBox);
    return 1;
}

void CCodeLookupWnd::ClearText() {
    if (m_page != kSearchPage) return;
    Str::MakeEmpty(m_entryText);
    Redraw(m_entryBox);
}

void CCodeLookupWnd::Locate() {
    if (m_page != kSearchPage || Str::IsEmpty(m_entryText)) return;
    int code = Str::ToInt(m_entryText);
    // The current list is searched first. A hit only in the other list switches m_mode, so the
    // result rows name the right kind of code.
    if (!m_table.Find(code, m_mode)) {
        CodeListKind other = m_mode == CountryList ? AreaList : CountryList;
        if (m_table.Find(code, other)) m_mode = other;
    }
    if (m_table.GetSelected()) {
        StartGlobe();
        return;
    }
    // A miss puts "unknown" in the entry until kUnknownTimer fires and ClearText empties it.
    Str::Copy(m_entryText, u"unknown");
    Redraw(m_entryBox);
    if (window) SetTimer(window, kUnknownTimer, kUnknownTimerMs, nullptr);
}

// The globe always moves on before it looks: from the place's own frame it turns a whole turn,
// 31 ticks with each frame shown once.
void CCodeLookupWnd::StartGlobe() {
    // Without a window no timer starts and the globe does not turn.
    if (window) SetTimer(window, kGlobeTimer, kGlobeTimerMs, nullptr);
}

LRESULT CCodeLookupWnd::OnTimer(HWND w, WPARAM timerId, LPARAM) {
    if (timerId == kGlobeTimer) {
        // The frame wraps from kGlobeFrames - 1 to 0 and moves before the comparison, so a lookup
        // that starts on the entry's own frame waits a whole turn.
        m_globeFrame = m_globeFrame >= kGlobeFrames - 1 ? 0 : m_globeFrame + 1;
        const CodeEntry* entry = m_table.GetSelected();
        // With no selection the turning stops and the search view stays.
        if (!entry) {
            KillTimer(w, kGlobeTimer);
        } else if (m_globeFrame == entry->globeFrame) {
            KillTimer(w, kGlobeTimer);
            m_page = kResultPage;
            RedrawAll();
        } else {
            Redraw(m_globeBox);
        }
        return 1;
    }
    if (timerId == kUnknownTimer) {
        KillTimer(w, kUnknownTimer);
        ClearText();
        return 1;
    }
    return -1;
}

// ---- Keys ----

void CCodeLookupWnd::NextScheme() {
    int scheme = QorThemeIndex();
    // An out-of-range index counts as 0, so the step lands on scheme 1, or on 0 when there is only
    // one scheme.
    if (scheme < 0 || scheme >= kQorSchemeCount) scheme = 0;  // shown as the first scheme
    QorSetThemeIndex(scheme + 1 < kQorSchemeCount ? scheme + 1 : 0);
    // Freeing the title skin and drop arrow makes LoadImages cut them again from the new scheme's
    // strip; the other skins keep their pictures.
    m_titleSkin.Free();
    m_dropArrow.Destroy();
    // The stored instance, or this module when none is stored.
    LoadImages(window, instance ? instance : GetModuleHandleW(nullptr));
    // LayOut does not run again, so the new title skin is sized here to the existing box.
    m_titleSkin.EnsureSize(m_titleBox.right - m_titleBox.left, m_titleBox.bottom - m_titleBox.top);
    RedrawAll();
}

LRESULT CCodeLookupWnd::OnChar(HWND w, WPARAM wParam, LPARAM) {
    WCHAR c = WCHAR(wParam);
    // Backspace removes the last character on the search view only; the event counts as used
    // either way.
    if (c == 8) {
        int length = Str::Length(m_entryText);
        if (m_page == kSearchPage && length > 0) {
            m_entryText[length - 1] = 0;
            Redraw(m_entryBox);
        }
        return 1;
    }
    if (c >= u'0' && c <= u'9') {
        if (m_page != kSearchPage) return 1;
        int k = c - u'0';
        // Redraw paints at once, so the key shows pressed while the digit goes in. The pressed
        // flag is then cleared, but the key stays drawn pressed for 50 ms until the last redraw.
        m_keyPressed[k] = 1;
        Redraw(m_keyBoxes[k]);
        AppendDigit(k);
        m_keyPressed[k] = 0;
        Sleep(50);
        Redraw(m_keyBoxes[k]);
        return 1;
    }
    // C steps the colour scheme, Q ends the page with 1, R repaints and S swaps between the search
    // and result views. Any other character is left unhandled with -1.
    switch (c) {
        case u'C':
        case u'c':
            NextScheme();
            return 1;
        case u'Q':
        case u'q':
            EndModal(1);
            return 1;
        case u'R':
        case u'r':
            RedrawAll();
            return 1;
        case u'S':
        case u's':
            m_page = m_page == kSearchPage ? kResultPage : kSearchPage;
            RedrawAll();
            return 1;
        default:
            return -1;
    }
}

LRESULT CCodeLookupWnd::OnKeyUp(HWND w, WPARAM wParam, LPARAM lParam) {
    // The page's own handling comes first; only a key it leaves with -1 can start a lookup.
    LRESULT r = CQorPage::OnKeyUp(w, wParam, lParam);
    if (r != -1) return r;
    if (wParam == VK_RETURN && m_page == kSearchPage) {
        Locate();
        return 1;
    }
    return -1;
}

LRESULT CCodeLookupWnd::OnCreate(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnCreate(w, wParam, lParam);
    // No page title bar, since the views draw their own titles, and soft keys shown.
    m_hasTitle = 0;
    m_hasSoftKeys = 1;
    return 1;
}

// ---- Taps ----

LRESULT CCodeLookupWnd::OnLButtonDown(HWND, POINT p) {
    // Only the search view has buttons. A press marks its box and repaints it pressed, and the
    // action waits for the release.
    if (m_page != kSearchPage) return -1;
    if (PtInRect(&m_clearBox, p)) {
        m_clearPressed = 1;
        Redraw(m_clearBox);
        return 1;
    }
    if (PtInRect(&m_locateBox, p)) {
        m_locatePressed = 1;
        Redraw(m_locateBox);
        return 1;
    }
    for (int k = 0; k < 10; ++k)
        if (PtInRect(&m_keyBoxes[k], p)) {
            m_keyPressed[k] = 1;
            Redraw(m_keyBoxes[k]);
            return 1;
        }
    return -1;
}

LRESULT CCodeLookupWnd::OnLButtonUp(HWND w, POINT p) {
    // While the popup is busy, the release is left to it.
    if (m_popupMenu.IsBusy(TRUE)) return -1;
    if (CQorPage::OnLButtonUp(w, p) != -1) return 1;
    if (m_page != kSearchPage) return 1;
    // A release acts only on the box that was pressed: pressing Clear and releasing on Locate runs
    // neither.
    if (PtInRect(&m_clearBox, p) && m_clearPressed) {
        m_clearPressed = 0;
        Redraw(m_clearBox);
        ClearText();
        return 1;
    }
    if (PtInRect(&m_locateBox, p) && m_locatePressed) {
        m_locatePressed = 0;
        Redraw(m_locateBox);
        Locate();
        return 1;
    }
    for (int k = 0; k < 10; ++k)
        if (PtInRect(&m_keyBoxes[k], p) && m_keyPressed[k]) {
            m_keyPressed[k] = 0;
            Redraw(m_keyBoxes[k]);
            AppendDigit(k);
            return 1;
        }
    // A press that ends somewhere else acts nowhere.
    m_clearPressed = m_locatePressed = 0;
    for (int32_t& pressed : m_keyPressed) pressed = 0;
    // A tap that ends in the search-by box swaps between country codes and area codes.
    if (PtInRect(&m_searchByBox, p)) m_mode = m_mode == CountryList ? AreaList : CountryList;
    RedrawAll();
    return 1;
}

LRESULT CCodeLookupWnd::OnMouseMove(HWND, POINT) { return Handled(); }

// ---- Soft keys and popups ----

void CCodeLookupWnd::ShowMenu() {
    m_popupMenu.Clear();
    m_popupMenu.AddTextItem(u"About", kAboutCommand, 0, 0);
    m_popupMenu.AddTextItem(u"Help", kHelpCommand, 0, 0);
    m_popupMenu.AddSeparator();
    m_popupMenu.AddTextItem(u"Quit", kQuitCommand, 0, 0);
    RECT r{};
    GetWindowRect(window, &r);
    // The bar is i * 3 / 4 high, like the soft-key boxes in LayOut, so the menu's height stops at
    // the bar's top.
    int bar = GetSystemMetrics(SM_CXICON) * 3 / 4;
    // The menu stands on the soft-key bar, its bottom kept as the list shrinks it.
    m_popupMenu.Show(window, instance, 12, r.left, r.top, r.right - r.left, r.bottom - r.top - bar,
                     CQorPopupMenu::KeepBottom);
}

void CCodeLookupWnd::ShowList() {
    m_popupMenu.Clear();
    bool countries = m_mode == CountryList;
    // One item per entry of the current list, shown as its name and its code in brackets. Each
    // command id is kListCommandFirst plus the index, which OnCommand maps back.
    int count = countries ? m_table.CountryCount() : m_table.AreaCount();
    WCHAR text[300];
    for (int n = 0; n < count; ++n) {
        const CodeEntry* e = countries ? m_table.CountryAt(n) : m_table.AreaAt(n);
        // A missing entry is skipped but still uses up its index, so the ids keep matching
        // positions.
        if (!e) continue;
        const WCHAR* name = countries ? e->country : e->region;
        // A null name is shown as an empty string before the code.
        Str::Format(text, u"%s (%i)", name ? name : u"", countries ? e->countryCode : e->regionCode);
        m_popupMenu.AddTextItem(text, kListCommandFirst + n, 0, 0);
    }
    RECT r{};
    GetWindowRect(window, &r);
    int bar = GetSystemMetrics(SM_CXICON) * 3 / 4;
    m_popupMenu.Show(window, instance, 15, r.left, r.top, r.right - r.left, r.bottom - r.top - bar,
                     CQorPopupMenu::AsGiven);
}

void CCodeLookupWnd::OnLeftSoftKey() {
    if (m_page == kSearchPage) ShowMenu();
}

void CCodeLookupWnd::OnRightSoftKey() {
    // Off the search view, the right key goes back to it with an empty entry; on it, the key opens
    // the list.
    if (m_page != kSearchPage) {
        m_page = kSearchPage;
        ClearText();
        RedrawAll();
        return;
    }
    ShowList();
}

LRESULT CCodeLookupWnd::OnCommand(HWND w, WPARAM wParam, LPARAM) {
    int command = LOWORD(wParam);
    if (command >= kListCommandFirst && command <= kListCommandLast) {
        int index = command - kListCommandFirst;
        const CodeEntry* e = m_mode == CountryList ? m_table.CountryAt(index) : m_table.AreaAt(index);
        // A pick is dropped unless the search view is showing. The entry then gets the picked
        // row's code as text.
        if (!e || m_page != kSearchPage) return 1;
        Str::PrintInt(m_entryText, m_mode == CountryList ? e->countryCode : e->regionCode);
        // The picked row itself, not the first row that shares its code.
        if (m_table.SelectAt(index, m_mode)) StartGlobe();
        RedrawAll();
        return 1;
    }
    switch (command) {
        case kQuitCommand:
            // Quit leaves through the message loop, while the Q key ends the modal page with
            // EndModal.
            PostQuitMessage(0);
            return 1;
        case kHelpCommand: {
            PROCESS_INFORMATION info{};
            WCHAR line[] = u"codeatlashelp.htm";
            // peghelp starts with the help page as its command line. It is not waited on, and both
            // handles are closed at once.
            if (CreateProcessW(u"peghelp", line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info)) {
                CloseHandle(info.hThread);
                CloseHandle(info.hProcess);
            }
            return 1;
        }
        case kAboutCommand:
            m_page = kAboutPage;
            RedrawAll();
            return 1;
        default:
            return -1;
    }
}

// ---- Painting ----

void CCodeLookupWnd::Redraw(const RECT& box) {
    if (!window) return;
    // No erase, and UpdateWindow repaints the box before Redraw returns, which the pressed-key
    // flashes depend on.
    InvalidateRect(window, &box, FALSE);
    UpdateWindow(window);
}

void CCodeLookupWnd::RedrawAll() {
    if (!window) return;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

// The views' text painting draws the titles, so this override draws nothing.
void CCodeLookupWnd::DrawTitle(CQorSurface&, const RECT&, const RECT&) {}

void CCodeLookupWnd::DrawSoftKeys(CQorSurface& back, const RECT&, const RECT&) {
    const WCHAR *left = u"", *right = u"";
    // While the popup is open only Cancel shows. The search view shows Menu and List, the result
    // view Back, and the about view Cancel.
    if (m_popupMenu.IsBusy(FALSE)) {
        right = u"Cancel";
    } else if (m_page == kSearchPage) {
        left = u"Menu";
        right = u"List";
    } else {
        right = m_page == kResultPage ? u"Back" : u"Cancel";
    }
    UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (*left) ShadowText(back.dc, left, m_menuKeyBox, centred, m_captionFont, 2, 2);
    if (*right) ShadowText(back.dc, right, m_rightKeyBox, centred, m_captionFont, 2, 2);
}

int CCodeLookupWnd::DrawContent(CQorSurface& back, const RECT& client, const RECT& clip) {
    // The pictures always come first, so the texts and the about view's tint lie over them.
    PaintPictures(back, clip);
    if (m_page == kAboutPage) {
        PaintAbout(back, client, clip);
        return 1;
    }
    PaintGlobe(back, clip);
    PaintTexts(back, client, clip);
    return 1;
}

void CCodeLookupWnd::PaintPictures(CQorSurface& back, const RECT& clip) {
    if (QorRectsIntersect(clip, m_titleBox)) m_titleSkin.Draw(back, m_titleBox.left, m_titleBox.top, 1);
    // The result view draws only its own skin, where the search view draws the panel, buttons and
    // keys.
    if (m_page == kResultPage) {
        if (QorRectsIntersect(clip, m_resultBox)) m_resultSkin.Draw(back, m_resultBox.left, m_resultBox.top, 1);
    } else {
        PaintSearchPage(back, clip);
    }
}

void CCodeLookupWnd::PaintSearchPage(CQorSurface& back, const RECT& clip) {
    if (QorRectsIntersect(clip, m_panelBox)) m_panelSkin.Draw(back, m_panelBox.left, m_panelBox.top, 1);
    if (QorRectsIntersect(clip, m_searchByBox)) QorDrawFrame(back.dc, m_searchByBox, 0x343434, 0x6C696B);
    if (QorRectsIntersect(clip, m_entryBox)) {
        // Set once per layout, since LayOut clears m_entryFrameSet.
        if (!m_entryFrameSet) {
            m_entryFrame.Set(m_entryBox, 0x979797, 0xD2D2D2, 0x979797, 0x333333, kFrameOutlinesGradient, nullptr);
            m_entryFrameSet = 1;
        }
        m_entryFrame.Paint(back.dc);
    }
    // Each button and key draws its pressed skin while its flag is set.
    if (QorRectsIntersect(clip, m_clearBox))
        (m_clearPressed ? m_buttonPressedSkin : m_buttonSkin).Draw(back, m_clearBox.left, m_clearBox.top, 1);
    if (QorRectsIntersect(clip, m_locateBox))
        (m_locatePressed ? m_buttonPressedSkin : m_buttonSkin).Draw(back, m_locateBox.left, m_locateBox.top, 1);
    for (int k = 0; k < 10; ++k)
        if (QorRectsIntersect(clip, m_keyBoxes[k]))
            (m_keyPressed[k] ? m_keyPressedSkin : m_keySkin).Draw(back, m_keyBoxes[k].left, m_keyBoxes[k].top, 1);
}

void CCodeLookupWnd::PaintGlobe(CQorSurface& back, const RECT& clip) {
    // A frame is built only when the clip reaches the globe, and a frame that cannot be made skips
    // the globe entirely.
    const CQorSurface* frame = QorRectsIntersect(clip, m_globeBox) ? GlobeFrame(m_globeFrame) : nullptr;
    if (!frame) return;
    const int G = GlobeSize();
    back.Blit(m_globeBox.left, m_globeBox.top, G, G, *frame, 0, 0, 1, 255);
    const CodeEntry* e = m_table.GetSelected();
    // The marker shows only on the result view, once the globe rests on the entry's frame, and
    // only for positive coordinates.
    if (m_page != kResultPage || !e || e->globeFrame != m_globeFrame || e->globeX <= 0 || e->globeY <= 0) return;
    bool hi = QorIsHiRes();
    // Half-side 3 and corner 7, or 5 and 11 on a high-resolution screen.
    int half = hi ? 5 : 3, corner = hi ? 11 : 7;
    // globeX and globeY are percentages of the globe's side: 40 and 25 on a 200-pixel globe put
    // the marker at 80, 50 from its corner.
    int x = m_globeBox.left + e->globeX * G / 100, y = m_globeBox.top + e->globeY * G / 100;
    QorRoundRect(back.dc, RECT{x - half, y - half, x + half, y + half}, 0x00FFFF, kBlack, corner, corner);
}

void CCodeLookupWnd::PaintTexts(CQorSurface& back, const RECT&, const RECT& clip) {
    if (m_page == kResultPage)
        PaintResultTexts(back, clip);
    else
        PaintSearchTexts(back, clip);
}

void CCodeLookupWnd::PaintSearchTexts(CQorSurface& back, const RECT& clip) {
    HDC dc = back.dc;
    const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE, left = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    // The view's title, with its shadow 1 right and 2 down.
    if (QorRectsIntersect(clip, m_titleBox)) ShadowText(dc, u"Search", m_titleTextBox, left, m_titleFont, 1, 2);
    if (QorRectsIntersect(clip, m_clearBox))
        QorDrawText(dc, u"Clear", m_clearBox, centred, m_captionFont, kWhite, TRANSPARENT);
    if (QorRectsIntersect(clip, m_locateBox))
        QorDrawText(dc, u"Locate", m_locateBox, centred, m_captionFont, kWhite, TRANSPARENT);
    if (QorRectsIntersect(clip, m_entryBox))
        QorDrawText(dc, m_entryText, m_entryBox, centred, m_entryFont, kBlack, TRANSPARENT);
    if (QorRectsIntersect(clip, m_searchByBox)) {
        ShadowText(dc, u"Search By:", m_searchByLabelBox, left, m_titleFont, 1, 2);
        RECT value = m_searchByValueBox;
        // With the arrow loaded, it sits in the box's bottom-right corner and the value text ends
        // at its left.
        if (m_dropArrow.dc) {
            int aw = m_dropArrow.Width(), ah = m_dropArrow.Height();
            back.Blit(m_searchByBox.right - aw, m_searchByBox.bottom - ah, aw, ah, m_dropArrow, 0, 0, 1, 255);
            value.right -= aw;
        }
        QorDrawText(dc, m_mode == CountryList ? u"Country Codes" : u"Area Codes", value,
                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE, m_titleFont, 0x222222, TRANSPARENT);
    }
    for (int k = 0; k < 10; ++k)
        if (QorRectsIntersect(clip, m_keyBoxes[k])) {
            WCHAR digit[2] = {WCHAR(u'0' + k), 0};
            ShadowText(dc, digit, m_keyBoxes[k], centred, m_keyFont, 2, 2);
        }
}

void CCodeLookupWnd::ResultRowText(int row, WCHAR* text, size_t capacity) const {
    if (!text || capacity == 0) return;
    // The text is emptied first, so a row with no data, or no selection at all, draws nothing.
    text[0] = 0;
    const CodeEntry* e = m_table.GetSelected();
    if (!e) return;
    switch (row) {
        case 0:
            if (m_mode == CountryList)
                Str::Format(text, capacity, u"Country Code: %i", e->countryCode);
            else
                Str::Format(text, capacity, u"Area Code: %i", e->regionCode);
            break;
        case 1:
            if (e->country) Str::Copy(text, capacity, e->country);
            break;
        case 2:
            // The region row appears only in area mode, and only when the region differs from the
            // country name.
            if (m_mode == AreaList && e->region && (!e->country || Str::Compare(e->region, e->country) != 0))
                Str::Copy(text, capacity, e->region);
            break;
        case 3: {
            SYSTEMTIME now{};
            m_table.GetSelectedLocalTime(&now);
            // A 12-hour clock in the selected place's local time: hour 0 shows as 12am and 13:05
            // as 1:05pm, with minutes always two digits.
            int hour = now.wHour % 12;
            Str::Format(text, capacity, u"Local Time: %i:%.2i%s", hour == 0 ? 12 : hour, int(now.wMinute),
                        now.wHour < 12 ? u"am" : u"pm");
            break;
        }
        case 4:
            if (e->language) Str::Format(text, capacity, u"Language: %s", e->language);
            break;
        case 5:
            if (e->capital) Str::Format(text, capacity, u"Capital: %s", e->capital);
            break;
        case 6:
            if (e->currency) Str::Format(text, capacity, u"Currency: %s", e->currency);
            break;
        case 7:
            // A population of 0 leaves the row empty; 1234567 shows as 1,234,567 followed by its
            // year.
            if (e->population) {
                WCHAR grouped[24];
                GroupDigits(e->population, grouped, 24);
                Str::Format(text, capacity, u"Population: %s (%i)", grouped, e->populationYear);
            }
            break;
        case 8:
            // The trunk code appears only next to an exit code.
            if (e->exitCode && e->trunkCode)
                Str::Format(text, capacity, u"Exit Code: %s  Trunk Code: %s", e->exitCode, e->trunkCode);
            else if (e->exitCode)
                Str::Format(text, capacity, u"Exit Code: %s", e->exitCode);
            break;
        default:
            break;
    }
}

// The leftmost x where the globe is at least half opaque between the two heights, or the right of
// the screen when the globe is not there.
LONG CCodeLookupWnd::GlobeLeftEdge(LONG top, LONG bottom) {
    // Starts at the screen width, so any opaque column that is found lies to its left.
    LONG edge = GetSystemMetrics(SM_CXSCREEN);
    int G = m_globeBox.right - m_globeBox.left;
    const CQorSurface* frame = G > 0 ? GlobeFrame(m_globeFrame) : nullptr;
    if (!frame) return edge;
    // Only the rows where the band overlaps the globe are scanned, as offsets into the frame.
    int first = std::max<LONG>(top, m_globeBox.top) - m_globeBox.top;
    int last = std::min<LONG>(bottom, m_globeBox.bottom) - m_globeBox.top;
    for (int y = first; y < last && y < frame->Height(); ++y)
        for (int x = 0; x < G && x < frame->Width() && m_globeBox.left + x < edge; ++x)
            if (frame->GetAlpha(x, y) >= 128) edge = m_globeBox.left + x;
    return edge;
}

void CCodeLookupWnd::PaintResultTexts(CQorSurface& back, const RECT& clip) {
    const UINT left = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    if (QorRectsIntersect(clip, m_titleBox)) ShadowText(back.dc, u"Location", m_titleTextBox, left, m_titleFont, 1, 2);
    if (!m_table.GetSelected()) return;
    WCHAR text[300];
    for (int n = 0; n < 9; ++n) {
        if (!QorRectsIntersect(clip, m_rowBoxes[n])) continue;
        ResultRowText(n, text, 300);
        // A row beside the globe ends where the globe begins (give or take the last letter's spacing):
        // a long name is cut short, not written over it.
        RECT row = m_rowBoxes[n];
        // The row may reach s / 4 past the globe's edge. With no globe in its band, the edge is
        // the screen width and the row keeps its own right end.
        row.right = std::min<LONG>(row.right, GlobeLeftEdge(row.top, row.bottom) + GetSystemMetrics(SM_CXSMICON) / 4);
        if (text[0])
            QorDrawText(back.dc, text, row, left | kQorEndEllipsis, n < 2 ? m_titleFont : m_titleSmallFont, kWhite,
                        TRANSPARENT);
    }
}

void CCodeLookupWnd::PaintAbout(CQorSurface& back, const RECT& client, const RECT& clip) {
    // m_page is switched to search for these two calls, so the globe and texts paint as the search
    // view beneath; it is set back before the about lines.
    m_page = kSearchPage;
    PaintGlobe(back, clip);
    PaintTexts(back, client, clip);
    m_page = kAboutPage;
    RECT dark = clip;
    // The dimming stops above the soft keys, so the Cancel label stays undimmed.
    if (dark.bottom > m_menuKeyBox.top) dark.bottom = m_menuKeyBox.top;
    back.Tint(&dark, kBlack, 164);
    RECT area = client;
    area.top += GetSystemMetrics(SM_CXICON) * 3 / 2;
    // Each line is half an icon plus 4 high, starting i * 3 / 2 below the top.
    int line = GetSystemMetrics(SM_CXICON) / 2 + 4;
    for (const WCHAR* text : kAboutLines) {
        RECT row{area.left, area.top, area.right, area.top + line};
        QorDrawText(back.dc, text, row, DT_CENTER | DT_SINGLELINE, m_captionFont, kBlack, TRANSPARENT);
        // Each line is drawn black, then white 2 left and 1 up, so the black shows as a shadow
        // below and to the right.
        RECT lifted{row.left - 2, row.top - 1, row.right - 2, row.bottom - 1};
        QorDrawText(back.dc, text, lifted, DT_CENTER | DT_SINGLELINE, m_captionFont, kWhite, TRANSPARENT);
        area.top += line;
    }
}
