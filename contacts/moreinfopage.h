// CMoreInfoPage: the contact fields the card has no room for (categories, birthday, addresses,
// department, web page, notes), one row each under the contact's header with company and job
// title; a tap copies a field's text to the clipboard.
#pragma once

#include "pimdata/contactlistwnd.h"

class CMoreInfoPage : public CContactListWnd {
public:
    CMoreInfoPage();
    ~CMoreInfoPage() override;

    void DrawTitle(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void DrawSoftKeys(CQorSurface& backBuffer, const RECT& client, const RECT& clip) override;
    void FillList() override;
    void OnListItem(int index, QorListItem* item) override;
    void DrawHeader(CQorSurface& surface, int left, int top, int right, int bottom) override;

    void DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item);
    // The lines the text takes in the page font at the rows' text width; at least 1.
    int CountLines(const WCHAR* text);
    // Sizes the last added row for n lines of the page font.
    void SetLastRowLines(int lines);
    // 1 when the text is on the clipboard; otherwise 0 and nothing was put there.
    int CopyToClipboard(const WCHAR* text, HWND owner);
    void FreeFields();
    // The field text of a row kind; null for none.
    const WCHAR* FieldOfKind(int kind) const;
    // The height of one line of the page font, and the width the rows' texts are drawn in.
    int LineHeight();
    int TextWidth() const;

    WCHAR* m_jobTitle = nullptr;
    WCHAR* m_birthday = nullptr;
    WCHAR* m_department = nullptr;
    WCHAR* m_categories = nullptr;
    WCHAR* m_webPage = nullptr;
    WCHAR* m_homeAddress = nullptr;
    WCHAR* m_businessAddress = nullptr;
    WCHAR* m_notes = nullptr;
};
