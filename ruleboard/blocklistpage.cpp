// The block-list page: its rows from the file, its three buttons, and the entries added and
// removed through the block list, which rewrites the file and tells the phone server.
#include "ruleboard/blocklistpage.h"

#include <new>

#include "framework/qordraw.h"
#include "framework/qorrecordfile.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"
#include "pimdata/selectcontactpage.h"
#include "ruleboard/addnumberdlg.h"
#include "ruleboard/ruleboardshared.h"

namespace {

constexpr int kRowCommand = 5000;
constexpr WCHAR kBlockListFile[] = u"\\windows\\vesk_blocklist.dat";
// The text of the row of an entry without text, so that it can still be chosen and removed.
constexpr WCHAR kBlankRowText[] = u" ";

const BlockEntry* EntryOfSlot(const void* slot) {
    const QorListItem* item = slot ? *static_cast<const QorListItem* const*>(slot) : nullptr;
    return item ? reinterpret_cast<const BlockEntry*>(item->userValue) : nullptr;
}

bool HasText(const BlockEntry* entry) { return entry && entry->text[0]; }

// A file the block list refused to load (its size could not be told) is still on the phone.
bool FileRefused() {
    FILE* file = nullptr;
    int count = 0;
    QorRecordFileLoad load = QorOpenRecordFileForLoad(kBlockListFile, sizeof(BlockEntry), &file, &count);
    if (file) fclose(file);
    return load == QorRecordFileRefused;
}

void ErrorBeep() { MessageBeep(MB_ICONHAND); }


}  // namespace

CBlockListPage::CBlockListPage() {
    SetButtonRow({{&newButton, u"+ New", kNewNumberMessage},
                  {&contactButton, u"+ Contact", kNewContactMessage},
                  {&removeButton, u"Remove", kRemoveEntryMessage}});
    buttonFont = QorCreateFont(GetSystemMetrics(SM_CXSMICON) * 14 / 16, 700, TRUE, u"Tahoma", 0, 0, FALSE);
}

CBlockListPage::~CBlockListPage() {
    newButton.Reset();
    contactButton.Reset();
    removeButton.Reset();
    // The shared list's rows point into the entries, which go with the block list.
    Ruleboard().pageList.Clear();
    QorDeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&buttonFont));
}

int CBlockListPage::CompareItems(const void* slotA, const void* slotB) {
    const BlockEntry* a = EntryOfSlot(slotA);
    const BlockEntry* b = EntryOfSlot(slotB);
    bool aHas = HasText(a), bHas = HasText(b);
    if (!aHas || !bHas) return int(aHas) - int(bHas);
    return CQorStringHelper::Compare(a->text, b->text);
}

LRESULT CBlockListPage::OnCreate(HWND, WPARAM, LPARAM) {
    Fill();
    return Handled();
}

void CBlockListPage::AddRow(BlockEntry* entry) {
    CQorTouchList& list = Ruleboard().pageList;
    list.AddTextItem(entry->text[0] ? entry->text : kBlankRowText, kRowCommand, 0, reinterpret_cast<LONG_PTR>(entry));
}

void CBlockListPage::Fill() {
    CQorTouchList& list = Ruleboard().pageList;
    list.Init(window, window, instance, CQorTouchList::WrapAround, FALSE);
    PlaceSharedList();
    list.SetSelectionSkin(RemapSettingsThemeResource(146));
    list.Clear();
    m_fileRefused = !blockList.Load() && FileRefused() ? 1 : 0;
    for (int n = 0; n < blockList.GetCount(); ++n)
        if (BlockEntry* entry = blockList.GetAt(n)) AddRow(entry);
    list.SortItems(&CBlockListPage::CompareItems);
    list.Select(0, TRUE);
}

LRESULT CBlockListPage::OnUserMessage(HWND, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case kNewNumberMessage:
            AddNumber();
            break;
        case kNewContactMessage:
            AddContact();
            break;
        case kRemoveEntryMessage:
            RemoveSelected();
            break;
        default:
            break;
    }
    return -1;
}

LRESULT CBlockListPage::OnCommand(HWND, WPARAM wParam, LPARAM) { return LOWORD(wParam) == IDOK ? 1 : -1; }

bool CBlockListPage::MaySave() { return !m_fileRefused; }

bool CBlockListPage::NoticeWhenFull() {
    if (!blockList.IsFull()) return false;
    ShowNotice(CBlockList::kFullNotice);
    return true;
}

bool CBlockListPage::AddEntry(BlockEntry* entry) {
    // A list that could not be loaded is not saved over the file it left on the phone, and no list
    // grows past what its reader takes.
    if (!MaySave()) {
        ErrorBeep();
    } else if (!NoticeWhenFull()) {
        if (blockList.Add(entry)) return true;
        ErrorBeep();
    }
    delete entry;
    return false;
}

void CBlockListPage::AddNumber() {
    // A full list says so before a number is typed for it.
    if (NoticeWhenFull()) return;
    {
        CAddNumberDlg dialog;
        if (dialog.RunModal(window, instance, FALSE) == 1 && dialog.result.text[0]) {
            if (BlockEntry* entry = new (std::nothrow) BlockEntry()) {
                entry->kind = dialog.result.kind;
                CQorStringHelper::Copy(entry->text, 256, dialog.result.text);
                AddEntry(entry);
            }
        }
    }
    Fill();
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void CBlockListPage::AddContact() {
    if (NoticeWhenFull()) return;
    RuleboardShared& shared = Ruleboard();
    CSelectContactPage picker;
    picker.SetSkin(&shared.pageBackBuffer, &shared.skinPainter, TRUE, TRUE);
    if (picker.DoModal(window, instance, FALSE) == 1 && picker.m_resultOid != -1) AddContactByOid(picker.m_resultOid);
}

void CBlockListPage::AddContactByOid(LONG oid) {
    BlockEntry* entry = new (std::nothrow) BlockEntry();
    if (!entry) return;
    entry->kind = BlockEntryContact;
    CPoomSession* session = CPoomSession::Instance();
    // Last name first, as the Select Contact page showed it.
    if (!session || !session->DisplayNameByOid(entry->text, oid, 1) || !entry->text[0]) {
        delete entry;
        return;
    }
    entry->contactOid = oid;
    if (!AddEntry(entry)) return;
    CQorTouchList& list = Ruleboard().pageList;
    AddRow(entry);
    list.Select(list.GetCount() - 1, TRUE);
    list.EnsureVisible(FALSE);
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void CBlockListPage::RemoveSelected() {
    CQorTouchList& list = Ruleboard().pageList;
    int index = list.m_selected;
    QorListItem* item = SelectedListRow();
    BlockEntry* entry = item ? reinterpret_cast<BlockEntry*>(item->userValue) : nullptr;
    if (!entry) return;
    // A row stays while its entry is still in the file the phone server reads.
    if (m_fileRefused || !blockList.Remove(entry)) {
        ErrorBeep();
        bool kept = false;
        for (int n = 0; n < blockList.GetCount(); ++n) kept = kept || blockList.GetAt(n) == entry;
        if (!kept) Fill();
        return;
    }
    RemoveListRow(index);
}

void CBlockListPage::DrawTitle(CQorSurface& backBuffer, const RECT&, const RECT&) {
    DrawTitleText(backBuffer, u"Veduv Block List");
}

void CBlockListPage::DrawSoftKeys(CQorSurface& backBuffer, const RECT&, const RECT& clip) {
    DrawSoftKeySet(backBuffer, clip, BackKeys);
}

int CBlockListPage::DrawContent(CQorSurface& backBuffer, const RECT& client, const RECT& clip) {
    return DrawListOrEmpty(backBuffer, client, clip, buttonFont);
}

void CBlockListPage::OnLeftSoftKey() { EndModal(1); }
