// The contacts session: its start, positions and OIDs, records, categories, and the change
// messages that reach its window.
#include <hostce/pimstore.h>
#include <hostce/win.h>
#include <tempdevice.h>

#include "framework/qorsurface.h"
#include "session_fixture.h"

namespace {

using Session = SessionTest;

TEST_F(Session, PositionsAreOneBasedInFileAsOrderAndUnknownOidsFindNothing) {
    // The FileAs texts go in out of order and in mixed case; the expected positions alice 1, Bob
    // 2, Carol 3 show the order ignores case, since a case-sensitive order would put lower-case
    // alice after Carol.
    LONG carol = Add({{&IContact::put_FileAs, u"Carol"}});
    LONG alice = Add({{&IContact::put_FileAs, u"alice"}});
    LONG bob = Add({{&IContact::put_FileAs, u"Bob"}});
    ASSERT_EQ(session->Count(), 3);
    EXPECT_EQ(session->IndexOfOid(alice), 1);
    EXPECT_EQ(session->IndexOfOid(bob), 2);
    EXPECT_EQ(session->IndexOfOid(carol), 3);
    // An OID 1000 past the last one added is not used in this fresh store, so the position lookup
    // gives -1 and the item lookup gives null.
    EXPECT_EQ(session->IndexOfOid(carol + 1000), -1);
    EXPECT_EQ(session->ItemFromOid(carol + 1000), nullptr);
    // Positions run from 1 to Count(): with three contacts, both 0 and 4 fall outside that range
    // and give null.
    EXPECT_EQ(session->ItemAt(0), nullptr);
    EXPECT_EQ(session->ItemAt(4), nullptr);
    IItem* item = session->ItemAt(3);
    ASSERT_NE(item, nullptr);
    LONG oid = 0;
    item->get_Oid(&oid);
    EXPECT_EQ(oid, carol);
    // The item from ItemAt is released after its OID is read, so the test holds no item when the
    // fixture shuts the session down.
    item->Release();
}

TEST_F(Session, EmptyStoreAnswersEveryLookupAsEmpty) {
    EXPECT_EQ(session->Count(), 0);
    EXPECT_EQ(session->IndexOfOid(2), -1);
    EXPECT_EQ(session->ItemAt(1), nullptr);
    EXPECT_EQ(session->FindByNumber(u"4255550123"), -1);
    // With nothing at position 1, ShowContactAt has nothing to show and returns 0.
    EXPECT_EQ(session->ShowContactAt(1), 0);
    // The fixture's SetUp has already started this session, so Init runs a second time here and
    // still reports 1.
    EXPECT_EQ(session->Init(nullptr), 1) << "a second start is a no-op";
}

TEST_F(Session, InstanceIsMadeOnFirstUseAndShutdownEndsIt) {
    // Earlier tests of this thread may have left COM started (the picture loader keeps its factory
    // for the whole process): with the fixture's session ended, every start left is undone, so the
    // thread counts from none.
    CPoomSession::Shutdown();
    // The fixture's pointer is cleared so it no longer names the session that was just shut down.
    session = nullptr;
    // CoInitializeEx returns S_FALSE while COM is already started on this thread, and each such
    // call adds one more start. The two CoUninitialize calls undo this probe and one earlier
    // start. For example, with two earlier starts the loop probes three times, and only the third
    // probe returns S_OK.
    while (CoInitializeEx(nullptr, COINIT_MULTITHREADED) == S_FALSE) {
        CoUninitialize();
        CoUninitialize();
    }
    // This undoes the last probe, the one that returned S_OK, so the thread is left with no COM
    // start.
    CoUninitialize();
    // Shutdown ends COM for the thread: a new start is the thread's first again.
    ASSERT_NE(CPoomSession::Instance(), nullptr);
    CPoomSession::Shutdown();
    // A result of S_OK rather than S_FALSE shows that Shutdown left no start of its own on the
    // thread.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    CoUninitialize();

    // A session with a window, ended: its window hears of no later change.
    WNDCLASSW wc{};
    // The default window procedure is enough here, because the window only collects posted
    // messages that PeekMessageW takes from the queue.
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"SessionEnd";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND owner = CreateWindowExW(0, u"SessionEnd", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto* ended = new CPoomSession(owner);
    ASSERT_EQ(CPoomSession::Instance(), ended);
    CPoomSession::Shutdown();

    // The next use makes a new session.
    CPoomSession* made = CPoomSession::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->IsInitialised(), 1);
    EXPECT_EQ(CPoomSession::Instance(), made);
    // Saving a contact through the new session is a change that a window still listening would be
    // told of.
    ASSERT_EQ(made->NewContact(nullptr, u"425 555 0100"), S_OK);
    MSG msg{};
    // The filter covers the whole range of item messages, from created-local to changed-remote,
    // and takes only messages for the ended session's window.
    EXPECT_FALSE(PeekMessageW(&msg, owner, PIM_ITEM_CREATED_LOCAL, PIM_ITEM_CHANGED_REMOTE, PM_REMOVE))
        << "the ended session's window got message " << msg.message;
    DestroyWindow(owner);
}

TEST_F(Session, RecordTakesEachFieldIntoItsPlaceAndARefillLeavesNothingOfTheFirst) {
    LONG full = Add({{&IContact::put_FirstName, u"Ann"},
                     {&IContact::put_LastName, u"Lee"},
                     {&IContact::put_HomeTelephoneNumber, u"h1"},
                     {&IContact::put_Home2TelephoneNumber, u"h2"},
                     {&IContact::put_HomeFaxNumber, u"hf"},
                     {&IContact::put_MobileTelephoneNumber, u"m"},
                     {&IContact::put_BusinessTelephoneNumber, u"w1"},
                     {&IContact::put_Business2TelephoneNumber, u"w2"},
                     {&IContact::put_BusinessFaxNumber, u"wf"},
                     {&IContact::put_PagerNumber, u"p"},
                     {&IContact::put_CarTelephoneNumber, u"c"},
                     {&IContact::put_Email1Address, u"e1"},
                     {&IContact::put_Email2Address, u"e2"},
                     {&IContact::put_Email3Address, u"e3"},
                     {&IContact::put_CompanyName, u"Co"}});
    // This contact has only a first name and is used for a second fill of the same record, so that
    // every field the first contact had must come back null.
    LONG sparse = Add({{&IContact::put_FirstName, u"Bo"}});
    ContactRecord record;
    IItem* item = session->ItemFromOid(full);
    ASSERT_EQ(session->FillRecord(item, &record, FALSE, 0, 0, 0), 1);
    item->Release();
    // The expected texts follow the order of ContactRecord::kStrings; the one null slot is a field
    // that no setter above gives a value.
    const char16_t* expected[ContactRecord::kStringCount] = {u"Ann", nullptr, u"Lee", u"h1", u"h2", u"hf",
                                                             u"m",   u"w1",   u"w2",  u"wf", u"p",  u"c",
                                                             u"e1",  u"e2",   u"e3",  u"Co"};
    for (int i = 0; i < ContactRecord::kStringCount; ++i) {
        SCOPED_TRACE(i);
        // kStrings holds pointers to members, so record.* reads the i-th string field of this
        // record.
        WCHAR* got = record.*ContactRecord::kStrings[i];
        if (expected[i]) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::u16string(got), expected[i]);
        } else {
            EXPECT_EQ(got, nullptr) << "an empty field is null, not an empty string";
        }
    }
    EXPECT_EQ(record.contactOid, full);
    EXPECT_EQ(record.picture, nullptr);

    // The leak checker of the test build catches a string of the first fill left behind.
    item = session->ItemFromOid(sparse);
    ASSERT_EQ(session->FillRecord(item, &record, FALSE, 0, 0, 0), 1);
    item->Release();
    EXPECT_EQ(std::u16string(record.firstName), u"Bo");
    EXPECT_EQ(record.lastName, nullptr);
    EXPECT_EQ(record.company, nullptr);
    EXPECT_EQ(record.contactOid, sparse);
    // A null item makes FillRecord return 0 before it touches the record, so contactOid still
    // holds the sparse contact's OID.
    EXPECT_EQ(session->FillRecord(nullptr, &record, FALSE, 0, 0, 0), 0);
    EXPECT_EQ(record.contactOid, sparse) << "a null item leaves the record as it is";
}

TEST_F(Session, CategoriesAreReadCutToTheBufferAndAnUnsetPropertyGivesAnEmptyText) {
    std::u16string many(300, u'x');
    LONG tagged = Add({{&IContact::put_Categories, u"Friends, Work"}});
    LONG plain = Add({{&IContact::put_FirstName, u"Plain"}});
    LONG longOne = Add({{&IContact::put_Categories, many.c_str()}});
    // The buffer has 8 slots beyond kContactCategoriesChars so that a write past the limit would
    // show up in those slots.
    WCHAR buffer[kContactCategoriesChars + 8] = {};
    ASSERT_EQ(GetContactCategories(session, buffer, tagged), 1);
    EXPECT_EQ(std::u16string(buffer), u"Friends, Work");
    buffer[0] = 0;
    ASSERT_EQ(GetContactCategories(session, buffer, plain), 1);
    EXPECT_EQ(std::u16string(buffer), u"");
    // Filling with '#' marks every slot, so any slot the call never writes keeps that mark.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    ASSERT_EQ(GetContactCategories(session, buffer, longOne), 1);
    // The 300 characters come back cut to 255, which leaves the 256th character for the
    // terminator.
    EXPECT_EQ(std::u16string(buffer), many.substr(0, 255));
    EXPECT_EQ(buffer[256], u'#') << "nothing is written past the buffer's 256 characters";
    CQorStringHelper::Copy(buffer, u"kept");
    // An unknown OID returns 0 and leaves the text copied into the buffer as it was.
    EXPECT_EQ(GetContactCategories(session, buffer, longOne + 1000), 0);
    EXPECT_EQ(std::u16string(buffer), u"kept");
}

// The session's own window is told of this program's changes and of another program's, and so is
// a second session's window.
TEST(SessionMessages, ChangesReachTheWindowsOfBothSessionsAsLocalOrRemote) {
    // This test has no fixture, so it sets up its own temporary device before any session starts.
    hostce::test::TempDevice device;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"SessionMessages";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND mainWindow = CreateWindowExW(0, u"SessionMessages", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND otherWindow = CreateWindowExW(0, u"SessionMessages", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto* session = new CPoomSession(mainWindow);
    ASSERT_EQ(session->IsInitialised(), 1);
    // A second application object, logged on with the other window, stands in as a second session
    // inside the same program.
    IPOutlookApp2* other = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                               reinterpret_cast<void**>(&other)),
              S_OK);
    ASSERT_EQ(other->Logon(reinterpret_cast<LONG_PTR>(otherWindow)), S_OK);
    IFolder* folder = nullptr;
    IItem* folderItem = nullptr;
    ASSERT_EQ(other->GetDefaultFolder(olFolderContacts, &folder), S_OK);
    ASSERT_EQ(folder->QueryInterface(IID_IItem, reinterpret_cast<void**>(&folderItem)), S_OK);
    CEPROPVAL on{};
    on.propid = PIMPR_FOLDERNOTIFICATIONS;
    on.val.ulVal = PIMFOLDERNOTIFICATION_ALL;
    // Turning on every folder notification for the contacts folder is what makes changes reach the
    // second window at all.
    ASSERT_EQ(folderItem->SetProps(0, 1, &on), S_OK);

    ASSERT_EQ(session->NewContact(nullptr, u"425 555 0100"), S_OK);
    // The number is saved with spaces but looked up as bare digits, and FindByNumber gives the
    // contact's position.
    int mine = session->FindByNumber(u"4255550100");
    // A child process adds a contact, so this change comes from another program and arrives as a
    // remote message.
    ASSERT_EQ(hostce::test::RunChild(HOSTCE_CHILD, {"addcontact", "Remote", "Person", "425 555 0111"}), 0);
    IItem* item = session->ItemAt(mine);
    LONG mineOid = 0, theirsOid = 0;
    item->get_Oid(&mineOid);
    item->Release();
    item = session->ItemAt(session->FindByNumber(u"4255550111"));
    ASSERT_NE(item, nullptr);
    item->get_Oid(&theirsOid);
    item->Release();
    EXPECT_EQ(session->DeleteContact(mineOid), S_OK);

    // Drains one window's queue of item messages and pairs each message with its wParam, which
    // carries the contact's OID.
    auto take = [](HWND window) {
        std::vector<std::pair<UINT, LONG>> got;
        MSG msg{};
        while (PeekMessageW(&msg, window, PIM_ITEM_CREATED_LOCAL, PIM_ITEM_CHANGED_REMOTE, PM_REMOVE))
            got.push_back({msg.message, LONG(msg.wParam)});
        return got;
    };
    using Got = std::vector<std::pair<UINT, LONG>>;
    // Both sessions belong to this program, so its changes are local to both.
    EXPECT_EQ(take(mainWindow), (Got{{PIM_ITEM_CREATED_LOCAL, mineOid},
                                     {PIM_ITEM_CREATED_REMOTE, theirsOid},
                                     {PIM_ITEM_DELETED_LOCAL, mineOid}}));
    EXPECT_EQ(take(otherWindow), (Got{{PIM_ITEM_CREATED_LOCAL, mineOid},
                                      {PIM_ITEM_CREATED_REMOTE, theirsOid},
                                      {PIM_ITEM_DELETED_LOCAL, mineOid}}));
    folderItem->Release();
    folder->Release();
    other->Release();
    // The second application object is released first, and then Shutdown ends the session made
    // with the main window.
    CPoomSession::Shutdown();
    DestroyWindow(mainWindow);
    DestroyWindow(otherWindow);
}

}  // namespace
