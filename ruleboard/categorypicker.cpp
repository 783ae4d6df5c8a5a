// The category picker and the read of the contacts folder's category list.
#include "ruleboard/categorypicker.h"

#include <hostce/kernel.h>
#include <hostce/poom.h>

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "framework/qorwaitcursor.h"
#include "ruleboard/ruleboardshared.h"

namespace {

// The command every category row carries; OnCommand sends it to the left soft key, which is
// Accept.
constexpr int kRowCommand = 5000;

// The sort hands over pointers to slots that each hold a QorListItem pointer. A null slot, a null
// item or a null text all read as the empty string, so CompareItems never follows a null pointer.
const WCHAR* TextOfSlot(const void* slot) {
    const QorListItem* item = slot ? *static_cast<const QorListItem* const*>(slot) : nullptr;
    return item && item->text ? item->text : u"";
}

}  // namespace

int ReadFolderCategories(CPoomSession* session, WCHAR* buffer) {
    HANDLE heap = GetProcessHeap();
    if (!heap) return E_FAIL;
    if (!session || !buffer) return 1;
    IFolder* folder = session->Folder();
    IItem* item = nullptr;
    // A missing folder, a failed QueryInterface or a null item returns 1 with buffer untouched.
    if (!folder || FAILED(folder->QueryInterface(IID_IItem, reinterpret_cast<void**>(&item))) || !item) return 1;
    CEPROPID id = PIMPR_FOLDER_CATEGORIES;
    CEPROPVAL* values = nullptr;
    ULONG size = 0;
    // CEDB_ALLOWREALLOC with the process heap lets the store allocate the value block itself. The
    // text is copied only when the call succeeded, returned a value, found the property and holds
    // a non-null string.
    if (SUCCEEDED(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &values, &size, heap)) && values &&
        !(values->wFlags & CEDB_PROPNOTFOUND) && values->val.lpwstr)
        // The store's text is outside input: cut to what the buffer holds.
        CQorStringHelper::Copy(buffer, kCategoryTextChars, values->val.lpwstr);
    // The value block came from the process heap passed to GetProps, so it is freed there whether
    // or not the copy ran. The item is released because QueryInterface added a reference to it.
    if (values) HeapFree(heap, 0, values);
    item->Release();
    return 1;
}

int CCategoryPicker::CompareItems(const void* slotA, const void* slotB) {
    const WCHAR* a = TextOfSlot(slotA);
    const WCHAR* b = TextOfSlot(slotB);
    // Example: a "" and b "Work" give 0 - 1 = -1, so the empty text comes first. Two empty texts
    // give 0, and "Work" against "" gives 1.
    if (!a[0] || !b[0]) return int(a[0] != 0) - int(b[0] != 0);
    return CQorStringHelper::Compare(a, b);
}

LRESULT CCategoryPicker::OnCreate(HWND, WPARAM, LPARAM) {
    Fill();
    return Handled();
}

void CCategoryPicker::Fill() {
    CQorWaitCursor wait;
    CPoomSession* session = CPoomSession::Instance();
    CQorTouchList& list = Ruleboard().pageList;
    // Every page uses the same Ruleboard().pageList, so each Fill initialises it again for this
    // window before clearing it.
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    // Zeroed so that, without a session or after a failed read, the loop finds no pieces and the
    // page shows "No categories found".
    WCHAR text[kCategoryTextChars] = {};
    if (session && session->IsInitialised()) ReadFolderCategories(session, text);
    // The nullptr argument continues the same text. Example: "Work, Family ,Friends" yields
    // "Work", " Family " and "Friends"; trimming turns the middle one into "Family".
    for (WCHAR* piece = CQorStringHelper::Tokenize(text, u","); piece;
         piece = CQorStringHelper::Tokenize(nullptr, u",")) {
        CQorStringHelper::Trim(piece);
        if (piece[0]) list.AddTextItem(piece, kRowCommand, 0, 0);
    }
    list.SortItems(&CCategoryPicker::CompareItems);
    list.Select(0, TRUE);
}

LRESULT CCategoryPicker::OnSize(HWND w, WPARAM wParam, LPARAM lParam) {
    CQorPage::OnSize(w, wParam, lParam);
    // Only a size as wide as the screen moves the kept list rectangle to the content area; any
    // other width keeps the previous one.
    if (LOWORD(lParam) == GetSystemMetrics(SM_CXSCREEN)) {
        const RECT& c = m_contentRect;
        KeepListRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
    }
    return 1;
}

LRESULT CCategoryPicker::OnCommand(HWND, WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
        case IDOK:
            // The action key is passed on as Enter. The list acts on its selected row, and the
            // row's kRowCommand then arrives below.
            Ruleboard().pageList.OnKeyDown(VK_RETURN, 0);
            return 1;
        case kRowCommand:
            OnLeftSoftKey();
            return 1;
        default:
            return -1;
    }
}

void CCategoryPicker::Accept() {
    CQorTouchList& list = Ruleboard().pageList;
    // An empty list or a row with an empty name ends with 2, so result is meaningful only after 1.
    QorListItem* item = list.GetCount() > 0 ? list.GetItem(list.m_selected) : nullptr;
    if (item && item->text && item->text[0]) {
        CQorStringHelper::Copy(result, kCategoryTextChars, item->text);
        EndModal(1);
    } else {
        EndModal(2);
    }
}

void CCategoryPicker::OnLeftSoftKey() { Accept(); }
void CCategoryPicker::OnRightSoftKey() { EndModal(2); }

void CCategoryPicker::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Select Category");
}

void CCategoryPicker::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, OkCancelKeys);
}

int CCategoryPicker::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    return DrawListOrEmpty(backBuffer, client, clip, nullptr, u"No categories found");
}
