// The question box: its text area, the answers from the soft keys and keys, and its drawing.
#include "framework/questionbox.h"

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"

namespace {

constexpr COLORREF kBlack = 0x000000;

}  // namespace

CQuestionBox::CQuestionBox() = default;

CQuestionBox::~CQuestionBox() {
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_textFont));
    CQorStringHelper::Free(&m_text);
}

INT_PTR CQuestionBox::Ask(const WCHAR* text, HWND parent, HINSTANCE instance, int yesNo) {
    // A box that runs keeps its question and its answers; the second ask is not run.
    if (window) return 0;
    CQorStringHelper::Free(&m_text);
    if (text) m_text = CQorStringHelper::Duplicate(text);
    m_yesNo = yesNo ? 1 : 0;
    return DoModal(parent, instance, FALSE);
}

LRESULT CQuestionBox::OnSize(HWND window, WPARAM wParam, LPARAM lParam) {
    LRESULT result = CQorPage::OnSize(window, wParam, lParam);
    int icon = GetSystemMetrics(SM_CXICON), h1 = icon * 3 / 6;
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_textFont));
    m_textFont = QorCreateFont(h1, 700, TRUE, u"Tahoma", 0, 0, FALSE);
    // Six lines of the font: its line is the asked height, or what the font takes when that is more.
    int line = h1;
    if (HDC dc = CreateCompatibleDC(nullptr)) {
        HGDIOBJ old = SelectObject(dc, m_textFont);
        TEXTMETRICW metrics{};
        if (m_textFont && GetTextMetricsW(dc, &metrics) && metrics.tmHeight + metrics.tmExternalLeading > line)
            line = metrics.tmHeight + metrics.tmExternalLeading;
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    int width = LOWORD(lParam), bottom = HIWORD(lParam);
    int top = (bottom - 6 * line) / 2;
    m_textRect = RECT{icon, top, width - icon, top + 6 * line};
    return result;
}

// The right soft key of an Ok box has no caption and a tap there does nothing; its key, like
// Escape, dismisses the notice.
LRESULT CQuestionBox::OnKeyUp(HWND, WPARAM wParam, LPARAM) {
    switch (wParam) {
        case VK_F1:
            OnLeftSoftKey();
            return 1;
        case VK_F2:
            if (m_yesNo)
                OnRightSoftKey();
            else
                EndModal(kOk);
            return 1;
        case VK_ESCAPE:
            EndModal(m_yesNo ? kNo : kOk);
            return 1;
        default:
            return -1;
    }
}

LRESULT CQuestionBox::OnUserMessage(HWND, UINT, WPARAM, LPARAM) { return Handled(); }

void CQuestionBox::DrawTitle(CQorSurface&, const RECT&, const RECT&) {}

void CQuestionBox::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT&) {
    const RECT& bar = m_softKeyRect;
    RECT left{bar.left, bar.top, bar.right / 2, bar.bottom};
    RECT right{bar.right / 2, bar.top, bar.right, bar.bottom};
    UINT format = DT_CENTER | DT_VCENTER;
    QorDrawTextShadow(backBuffer.dc, m_yesNo ? u"Yes" : u"Ok", left, format, m_titleFont, kWhite, kBlack, TRANSPARENT);
    if (m_yesNo) QorDrawTextShadow(backBuffer.dc, u"No", right, format, m_titleFont, kWhite, kBlack, TRANSPARENT);
}

int CQuestionBox::DrawContent(CQorSurface& backBuffer, const RECT&, const RECT&) {
    if (m_text)
        QorDrawTextShadow(backBuffer.dc, m_text, m_textRect, DT_CENTER | DT_WORDBREAK, m_textFont, kWhite, kBlack,
                          TRANSPARENT);
    return 1;
}

void CQuestionBox::OnLeftSoftKey() { EndModal(m_yesNo ? kYes : kOk); }

void CQuestionBox::OnRightSoftKey() {
    if (m_yesNo) EndModal(kNo);
}
