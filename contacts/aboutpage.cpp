// The About page: its title, its text and its one soft key.
#include "contacts/aboutpage.h"

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"

namespace {

constexpr WCHAR kTitle[] = u"About Contacts Zelkin";
constexpr WCHAR kProduct[] = u"Vesk Contacts";
constexpr WCHAR kMaker[] = u"The vesk project";
constexpr int kVersionMajor = 1, kVersionMinor = 0;
constexpr COLORREF kTitleColor = 0x333333, kBlack = 0x000000;

}  // namespace

// Formats the product name, the version as major.minor, the maker and a fixed two-line description
// into the caller's 256-character buffer; the result of the string helper's Format is passed back
// unchanged.
HRESULT CAboutPage::AboutText(WCHAR (&text)[kTextChars]) {
    return CQorStringHelper::Format(
        text, u"%s\r\nVersion %d.%d\r\n\r\n%s\r\nContacts, favourites and history\r\nfor touch-screen phones", kProduct,
        kVersionMajor, kVersionMinor, kMaker);
}

void CAboutPage::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    RECT r = m_titleRect;
    // Indents the title by a quarter of the small-icon width, so with 16-pixel small icons the
    // text starts 4 pixels in from the title bar's edge.
    r.left += GetSystemMetrics(SM_CXSMICON) / 4;
    QorDrawText(backBuffer.dc, kTitle, r, DT_VCENTER, m_titleFont, kTitleColor, TRANSPARENT);
}

void CAboutPage::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT&) {
    RECT left = m_softKeyRect;
    // The bar is cut at its midpoint and only the left half gets the "Close" label; the right half
    // stays blank even though its key closes the page too.
    left.right = (left.left + left.right) / 2;
    QorDrawTextShadow(backBuffer.dc, u"Close", left, DT_CENTER | DT_VCENTER, m_titleFont, kWhite, kBlack, TRANSPARENT);
}

int CAboutPage::DrawContent(CQorSurface& backBuffer, const RECT&, const RECT&) {
    RECT r = m_contentRect;
    // Lowers the text by half a large-icon width, for example 16 pixels with 32-pixel icons, so it
    // does not start right at the content's top.
    r.top += GetSystemMetrics(SM_CXICON) / 2;
    WCHAR text[kTextChars];
    AboutText(text);
    QorDrawTextShadow(backBuffer.dc, text, r, DT_CENTER, m_titleFont, kWhite, kBlack, TRANSPARENT);
    return 1;
}

// Both soft keys end the modal page with the same result, 1, so the caller cannot tell which one
// was pressed.
void CAboutPage::OnLeftSoftKey() { EndModal(1); }
void CAboutPage::OnRightSoftKey() { EndModal(1); }
