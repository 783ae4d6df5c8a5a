// Change notifications from the contacts store's journal: this program's changes and another
// program's, for every session that switched them on.
#include <hostce/win.h>

#include "pim/contactstore.h"
#include "pim/pimnotify.h"
#include "pim/poomapp.h"
#include "pim_fixture.h"

namespace {

using hostce::PimChange;
using hostce::PimChangeKind;
using hostce::PimNotification;

// Drains one session's pending notifications: a second call right after returns only what came in
// between.
std::vector<PimNotification> Take(IPOutlookApp* app) {
    return dynamic_cast<hostce::PoomApp*>(app)->Session()->TakeNotifications();
}

// Same mask helper as the journal tests. Mask 0 switches the session's notifications off.
void SwitchOn(IFolder* folder, DWORD mask) {
    IItem* item = nullptr;
    ASSERT_EQ(folder->QueryInterface(IID_IItem, reinterpret_cast<void**>(&item)), S_OK);
    CEPROPVAL val{};
    val.propid = PIMPR_FOLDERNOTIFICATIONS;
    val.val.ulVal = mask;
    EXPECT_EQ(item->SetProps(0, 1, &val), S_OK);
    item->Release();
}

}  // namespace

// The second field of each row is the writing program's id, which NotificationsFor compares with
// its own second argument.
TEST(PimNotify, RowsBecomeLocalOrRemoteMessagesAsTheMaskAsks) {
    std::vector<PimChange> rows = {
        {1, 10, "veskcontacts", PimChangeKind::Created, 0x10001}, {2, 20, "Ringhost", PimChangeKind::Created, 0x10002},
        {3, 10, "veskcontacts", PimChangeKind::Changed, 0x10001}, {4, 20, "Ringhost", PimChangeKind::Deleted, 0x10002},
        {5, 10, "veskcontacts", PimChangeKind::Deleted, 0x10001}, {6, 20, "Ringhost", PimChangeKind::Changed, 0x10003},
    };
    using V = std::vector<PimNotification>;
    // With the full mask every row gives one message, in row order. Rows of program 20 get a
    // different set of codes from program 10's own rows.
    EXPECT_EQ(hostce::NotificationsFor(rows, 10, PIMFOLDERNOTIFICATION_ALL), (V{{0x8100, 0x10001},
                                                                                {0x8105, 0x10002},
                                                                                {0x8102, 0x10001},
                                                                                {0x8106, 0x10002},
                                                                                {0x8101, 0x10001},
                                                                                {0x8107, 0x10003}}));
    // The local mask keeps only the rows written by the asking program, here rows 1, 3 and 5.
    EXPECT_EQ(hostce::NotificationsFor(rows, 10, PIMFOLDERNOTIFICATION_LOCAL),
              (V{{0x8100, 0x10001}, {0x8102, 0x10001}, {0x8101, 0x10001}}));
    EXPECT_EQ(hostce::NotificationsFor(rows, 20, PIMFOLDERNOTIFICATION_REMOTE),
              (V{{0x8105, 0x10001}, {0x8107, 0x10001}, {0x8106, 0x10001}}))
        << "the same rows are remote for the other program";
    // A zero mask yields nothing, whatever the rows.
    EXPECT_TRUE(hostce::NotificationsFor(rows, 10, 0).empty());
}

using PimSessionNotify = PoomTest;

TEST_F(PimSessionNotify, EachSessionIsToldOfEveryChangeOnceAndInOrder) {
    LONG before = Add({{&IContact::put_FirstName, u"Before"}});
    // The switch comes after Before was added, so that creation is never told.
    SwitchOn(folder, PIMFOLDERNOTIFICATION_ALL);
    EXPECT_TRUE(Take(app).empty()) << "changes before the switch are not told";

    // A second session of the same program, switched on too.
    IPOutlookApp2* other = nullptr;
    // A second application object in the same process counts as the same program, so its local
    // mask still hears the fixture's changes.
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                               reinterpret_cast<void**>(&other)),
              S_OK);
    ASSERT_EQ(other->Logon(0), S_OK);
    IFolder* otherFolder = nullptr;
    ASSERT_EQ(other->GetDefaultFolder(olFolderContacts, &otherFolder), S_OK);
    SwitchOn(otherFolder, PIMFOLDERNOTIFICATION_LOCAL);

    // The add, the rename and the deletion write three journal rows, and both sessions expect them
    // in that order.
    LONG added = Add({{&IContact::put_FirstName, u"New"}});
    IContact* contact = Contact(before);
    BSTR name = SysAllocString(u"Changed");
    contact->put_FirstName(name);
    SysFreeString(name);
    ASSERT_EQ(contact->Save(), S_OK);
    ASSERT_EQ(contact->Delete(), S_OK);
    contact->Release();

    std::vector<PimNotification> expected = {{PIM_ITEM_CREATED_LOCAL, CEOID(added)},
                                             {PIM_ITEM_CHANGED_LOCAL, CEOID(before)},
                                             {PIM_ITEM_DELETED_LOCAL, CEOID(before)}};
    EXPECT_EQ(Take(app), expected);
    EXPECT_TRUE(Take(app).empty()) << "told once";
    EXPECT_EQ(Take(other), expected) << "every session has its own place in the journal";

    // Switching the second session off stops its notifications, even though the journal keeps
    // growing.
    SwitchOn(otherFolder, 0);
    Add({{&IContact::put_FirstName, u"Unheard"}});
    EXPECT_TRUE(Take(other).empty());
    // After Logoff the fixture's session no longer takes notifications, even though its mask is
    // still on.
    ASSERT_EQ(app->Logoff(), S_OK);
    EXPECT_TRUE(Take(app).empty()) << "a session that logged off is told nothing";
    otherFolder->Release();
    other->Release();
}

// Shows that another process's change reaches a full-mask session as remote, and a local-only
// session not at all.
TEST_F(PimSessionNotify, ContactAddedByAnotherProgramIsSeenAndToldAsRemote) {
    SwitchOn(folder, PIMFOLDERNOTIFICATION_ALL);
    IPOutlookApp2* localOnly = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                               reinterpret_cast<void**>(&localOnly)),
              S_OK);
    ASSERT_EQ(localOnly->Logon(0), S_OK);
    IFolder* localFolder = nullptr;
    ASSERT_EQ(localOnly->GetDefaultFolder(olFolderContacts, &localFolder), S_OK);
    SwitchOn(localFolder, PIMFOLDERNOTIFICATION_LOCAL);

    LONG here = Add({{&IContact::put_FirstName, u"Zack"}});
    // Drains the Zack creation, so the next Take on app shows only what the child program did.
    Take(app);
    EXPECT_EQ(Take(localOnly), (std::vector<PimNotification>{{PIM_ITEM_CREATED_LOCAL, CEOID(here)}}));
    int count = 0;
    items->get_Count(&count);
    ASSERT_EQ(count, 1);
    // The child is a separate process writing the same store file, so its rows carry another
    // program's id.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"addcontact", "Dana", "Remote", "+1 425 555 0177"}), 0);

    IItem* found = nullptr;
    // The file-as flag also matches telephone numbers, as the match tests show, so this finds the
    // child's contact by its number alone.
    ASSERT_EQ(FindMatchingContact(app, u"(425) 555-0177", FMCF_FINDFILEAS, &found, nullptr), S_OK);
    LONG oid = 0;
    found->get_Oid(&oid);
    found->Release();
    // The other program's contact takes its place in this program's order at once.
    items->get_Count(&count);
    EXPECT_EQ(count, 2);
    // The sentinel 9 proves the call writes the index.
    DWORD index = 9;
    ASSERT_EQ(GetItemIndexFromOid(items2, CEOID(oid), &index), S_OK);
    // Positions are 0-based: "Remote, Dana" sorts before "Zack", which moves Zack from 0 to 1
    // without any refresh call.
    EXPECT_EQ(index, 0u) << "Remote, Dana files before Zack";
    ASSERT_EQ(GetItemIndexFromOid(items2, CEOID(here), &index), S_OK);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(Take(app), (std::vector<PimNotification>{{PIM_ITEM_CREATED_REMOTE, CEOID(oid)}}));
    // The local-only session is told nothing of the other program's add.
    EXPECT_TRUE(Take(localOnly).empty());
    localFolder->Release();
    localOnly->Release();
}

// Shows that a session logged on with a window gets its changes as posted messages, not only
// through TakeNotifications.
TEST_F(PimSessionNotify, LogonWindowIsPostedTheChangesOfThisAndOtherProgramsAsItWaits) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ClassContacts";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND window = CreateWindowExW(0, u"ClassContacts", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    IPOutlookApp2* owned = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                               reinterpret_cast<void**>(&owned)),
              S_OK);
    // Logging on with a window handle makes this session post its notifications to that window.
    ASSERT_EQ(owned->Logon(reinterpret_cast<LONG_PTR>(window)), S_OK);
    IFolder* ownedFolder = nullptr;
    ASSERT_EQ(owned->GetDefaultFolder(olFolderContacts, &ownedFolder), S_OK);
    SwitchOn(ownedFolder, PIMFOLDERNOTIFICATION_ALL);

    // Added through the fixture's session, but in the same program, so the window session gets it
    // as local.
    LONG mine = Add({{&IContact::put_FirstName, u"Mine"}});
    MSG msg{};
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"addcontact", "Theirs", "Remote", "425 555 0188"}), 0);
    IItem* theirs = nullptr;
    ASSERT_EQ(FindMatchingContact(app, u"4255550188", FMCF_FINDPHONE, &theirs, nullptr), S_OK);
    LONG oid = 0;
    theirs->get_Oid(&oid);
    theirs->Release();

    // The changes arrive when the program looks at its queue, in write order.
    std::vector<PimNotification> got;
    // PM_REMOVE takes each message off the queue, so the loop ends once the queue is empty. wParam
    // carries the contact's OID.
    while (PeekMessageW(&msg, window, PIM_ITEM_CREATED_LOCAL, PIM_ITEM_CHANGED_REMOTE, PM_REMOVE))
        got.push_back({msg.message, CEOID(msg.wParam)});
    EXPECT_EQ(got, (std::vector<PimNotification>{{PIM_ITEM_CREATED_LOCAL, CEOID(mine)},
                                                 {PIM_ITEM_CREATED_REMOTE, CEOID(oid)}}));
    ownedFolder->Release();
    owned->Release();
    DestroyWindow(window);
}
