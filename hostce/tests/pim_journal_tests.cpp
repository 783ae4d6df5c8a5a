// The contacts journal's pruning as a session sees it: a session away past pruning is told how the
// contacts differ from what it last saw, each change once.
#include <virtualclock.h>

#include "db/journalkeeper.h"
#include "pim/contactstore.h"
#include "pim/poomapp.h"
#include "pim_fixture.h"

namespace {

using hostce::JournalKeeper;
using hostce::PimNotification;

// Reaches the session behind the COM interface by downcasting to PoomApp, so it works only on
// application objects created by this program's CoCreateInstance.
hostce::PoomSession& Session(IPOutlookApp* app) { return *dynamic_cast<hostce::PoomApp*>(app)->Session(); }

// Sets the session's notification mask through the folder's IItem face. It is a void helper, so a
// failed ASSERT_EQ returns early instead of going on with a null item.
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

// Renames and deletions go through fresh IContact objects, so each save writes a journal row as
// any program's change would.
class ContactsJournal : public PoomTest {
protected:
    void Rename(LONG oid, const char16_t* first) {
        IContact* contact = Contact(oid);
        ASSERT_NE(contact, nullptr);
        BSTR name = SysAllocString(first);
        contact->put_FirstName(name);
        SysFreeString(name);
        EXPECT_EQ(contact->Save(), S_OK);
        contact->Release();
    }
    void Remove(LONG oid) {
        IContact* contact = Contact(oid);
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->Delete(), S_OK);
        contact->Release();
    }
    // Counts journal rows straight from the database file under the device root, without going
    // through the session. -1 means the count query produced no row.
    int64_t Rows() {
        hostce::SqliteDb db(device.Root() + "/fs/pim.vol");
        hostce::Statement st(db, "SELECT COUNT(*) FROM contactjournal");
        return st.Step() ? st.Int(0) : -1;
    }

    // The test moves this clock past the keeper's keep and prune times instead of waiting in real
    // time.
    hostce::test::VirtualClock clock;
};

TEST_F(ContactsJournal, ASessionReadingAlongKeepsTheJournalShort) {
    SwitchOn(folder, PIMFOLDERNOTIFICATION_ALL);
    LONG oid = Add({{&IContact::put_FirstName, u"Ann"}});
    // The creation is counted too, so 300 renames plus the one add make the 301 expected below.
    size_t told = Session(app).TakeNotifications().size();
    for (int i = 0; i < 300; ++i) {
        // The name alternates, starting at Anna when i is 0, so every save is a real change and
        // none is a no-op.
        Rename(oid, i % 2 ? u"Ann" : u"Anna");
        clock.Advance(1000);
        told += Session(app).TakeNotifications().size();
    }
    EXPECT_EQ(told, 301u) << "every change told once";
    // With the session reading each second, pruning may drop read rows: at most one row per second
    // of the keep, prune and record windows, plus two rows of slack.
    EXPECT_LE(Rows(), (JournalKeeper::kKeepMs + JournalKeeper::kPruneMs + JournalKeeper::kRecordMs) / 1000 + 2);
}

TEST_F(ContactsJournal, ASessionAwayPastPruningIsToldEachRealChangeOnce) {
    LONG changed = Add({{&IContact::put_FirstName, u"Changed"}});
    LONG deleted = Add({{&IContact::put_FirstName, u"Deleted"}});
    LONG kept = Add({{&IContact::put_FirstName, u"Kept"}});
    SwitchOn(folder, PIMFOLDERNOTIFICATION_LOCAL);
    Rename(kept, u"Kept too");
    // Only the rename after the switch is told: the three adds came before it.
    EXPECT_EQ(Session(app).TakeNotifications(), (std::vector<PimNotification>{{PIM_ITEM_CHANGED_LOCAL, CEOID(kept)}}));

    // Away: the session reads nothing for longer than a reader is waited for.
    int64_t mark = Session(app).Store().LastChangeSeq();
    Rename(changed, u"Changed again");
    Remove(deleted);
    LONG created = Add({{&IContact::put_FirstName, u"Created"}});
    LONG gone = Add({{&IContact::put_FirstName, u"Came and went"}});
    Remove(gone);
    // Moving past the stale and prune times lets the keeper stop waiting for this session and drop
    // the rows it never read.
    clock.Advance(uint32_t(JournalKeeper::kStaleMs + JournalKeeper::kPruneMs));
    LONG later = Add({{&IContact::put_FirstName, u"Later"}});
    bool lost = false;
    // Only the lost flag matters here: mark lies before the pruned rows, so the journal can no
    // longer replay from it.
    Session(app).Store().ChangesAfter(mark, 1000, lost);
    ASSERT_TRUE(lost) << "the rows the session had not read are gone";

    // The deletion first, then the contacts made or changed in the order of their last change; a
    // contact that came and went while the session was away never existed for it.
    EXPECT_EQ(Session(app).TakeNotifications(), (std::vector<PimNotification>{{PIM_ITEM_DELETED_LOCAL, CEOID(deleted)},
                                                                              {PIM_ITEM_CHANGED_LOCAL, CEOID(changed)},
                                                                              {PIM_ITEM_CREATED_LOCAL, CEOID(created)},
                                                                              {PIM_ITEM_CREATED_LOCAL, CEOID(later)}}));
    // Once caught up, the session follows the journal again, so only this one rename is told.
    Rename(kept, u"Kept at last");
    EXPECT_EQ(Session(app).TakeNotifications(), (std::vector<PimNotification>{{PIM_ITEM_CHANGED_LOCAL, CEOID(kept)}}))
        << "followed on from the journal, nothing told twice";
}
