// CContactsPane: the Contacts tab. Every contact of the store in one finger-scrolling list, grouped
// under header rows and sorted by the chosen order, with the A to Z bar on the right edge, the
// letter bubble while the finger is on it, a two-line selected row, the commands New, Edit and
// Delete contact, and the store's change notifications applied as they come.
#pragma once

#include <string>
#include <unordered_set>

#include "contacts/contactphotoloader.h"
#include "contacts/panebase.h"
#include "framework/qorgiffont.h"
#include "framework/qorpopupmenu.h"
#include "framework/qortouchlist.h"
#include "pimdata/contactrecord.h"

struct IItem;

class CPoomSession;

// The store's commands on the selected contact.
inline constexpr UINT kNewContactCommand = 32767;
inline constexpr UINT kEditContactCommand = 32780;
inline constexpr UINT kDeleteContactCommand = 32781;
// Characters of a sort key, terminator included.
inline constexpr int kSortKeyChars = 256;

class CContactsPane : public CPaneBase, public CQorTouchList {
public:
    CContactsPane();
    ~CContactsPane() override;

    int Attach(HWND owner, HINSTANCE instance, CQorSurface* backBuffer, CQorSurface* secondSurface,
               CQorSkinPainter* skinPainter, ContactOptions* options, CPaneHost* host) override;
    void Reload();
    void LoadAll();
    // The key of a record at a level (0 to 2) for the order in force; a null record leaves the
    // buffer as it is. The buffer holds kSortKeyChars characters.
    static void SortKey(WCHAR* buffer, const ContactRecord* record, int level);
    // For CQorPtrArray::Sort: two slots of list items.
    static int CompareItems(const void* slotA, const void* slotB);
    static void SetSortOrder(int order);
    void AddGroupHeader(const ContactRecord* record);

    int SetRect(int left, int top, int right, int bottom) override;
    int Paint(HDC dc, RECT paneRect, RECT clipBox) override;
    int PenDown(int x, int y) override;
    int PenUp(int x, int y) override;
    int PenMove(int x, int y) override;
    LRESULT Timer(UINT_PTR timerId, LPARAM lParam) override;
    LRESULT Char(WPARAM wParam, LPARAM lParam) override;
    int KeyDown(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT UserMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Command(WPARAM wParam, LPARAM lParam) override;
    void AddMenuItems() override;
    LRESULT PimNotify(UINT message, WPARAM oid, LPARAM lParam) override;
    int HasFocus() override;

    int ActivateItem(int index) override;
    void DrawSelection(CQorSurface& surface, const RECT& rect) override;

    HRESULT InsertContact(LONG oid);
    HRESULT RemoveContact(LONG oid);
    HRESULT UpdateContact(LONG oid);
    void JumpToLetter(WCHAR letter);
    void ShowLetterBubble(int x, int y);
    void PaintSlider();
    void DrawRow(CQorSurface* surface, const RECT* rect, QorListItem* item, BOOL selected);
    // The record of a contact row, or null for a header or no item.
    ContactRecord* RecordAt(int index) const;
    int IndexOfOid(LONG oid) const;
    // The letter of the A to Z bar at y (A to Z only); 0 without letters.
    WCHAR LetterAt(int y) const;

    CQorPopupMenu* m_menu = nullptr;
    CPoomSession* m_session = nullptr;
    CQorSurface m_slider;
    CQorSurface m_bubble;
    HFONT m_nameFont = nullptr;
    CQorGifFont m_bubbleFont;
    int32_t m_rowHeight = 0;
    int32_t m_pictureSize = 0;
    int32_t m_letterStep = 0;
    int32_t m_fadePending = 0;
    RECT m_sliderRect{};
    RECT m_letterRect{};
    RECT m_listArea{};
    int32_t m_tracking = 0;
    RECT m_lastBubble{};
    CContactPhotoLoader m_loader;
    // The selected row's picture box in the window, where the fade runs.
    RECT m_pictureBox{};
    // The texts of the list's headers, folded: a contact's group is found without a walk of the list.
    std::unordered_set<std::u16string> m_headerTexts;

private:
    HRESULT AppendRecord(IItem* item);
    void SetHeights();
    void Sort();
    void LoadBubble();
    void StartPicture();
    // Reads the headers' texts from the list again.
    void IndexHeaders();
};
