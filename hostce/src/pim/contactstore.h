// The contacts database of one device, in fs/pim.vol: contacts with their properties, the store's
// order, telephone number keys for matching, and the change journal every write appends to in the
// same transaction. Shared by every program on the device; safe from several threads of one.
#pragma once

#include <hostce/poom.h>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/journalkeeper.h"
#include "db/sharedseq.h"
#include "db/sqlitedb.h"

namespace hostce {

class Device;

// One property value; which member holds it follows the id's type.
struct PropValue {
    std::u16string text;  // CEVT_LPWSTR
    double real = 0;      // CEVT_R8
    uint32_t number = 0;  // the integer types
    std::string bytes;    // CEVT_BLOB, CEVT_STREAM
};

// Changes to save: a value sets a property, none removes it.
using PropChanges = std::map<CEPROPID, std::optional<PropValue>>;

enum class PimChangeKind { Created, Deleted, Changed };

// One row of the change journal.
struct PimChange {
    int64_t seq = 0;
    int pid = 0;
    std::string program;
    PimChangeKind kind = PimChangeKind::Changed;
    CEOID oid = 0;
};

// Where a contact stands: the journal row of its last change and the process that wrote it.
struct ContactVersion {
    int64_t seq = 0;
    int pid = 0;
    bool operator==(const ContactVersion&) const = default;
};

class ContactStore {
public:
    explicit ContactStore(Device& device);

    // False when pim.vol could not be opened or set up: every session's logon then fails.
    bool Ok() const { return ok_; }

    bool Exists(CEOID oid);
    // The value of one property: true with the value or none (not set); false when the read failed
    // or there is no such contact.
    bool Get(CEOID oid, CEPROPID id, std::optional<PropValue>& value);
    // The file-as name the store files the contact under: the one set, or one made of the names.
    bool FileAs(CEOID oid, std::u16string& fileAs);

    // Stores changes; an oid of 0 makes a new contact and sets oid. S_OK, or the failure: a contact
    // deleted meanwhile is HRESULT_FROM_WIN32(ERROR_NOT_FOUND).
    HRESULT Save(CEOID& oid, const PropChanges& changes);
    HRESULT Delete(CEOID oid);

    // The store's order: file-as folded to lower case, then OID. Positions are 0-based here.
    int Count();
    CEOID OidAt(int position);  // 0 when there is none
    int PositionOf(CEOID oid);  // -1 when there is none

    // The first contact in the store's order matching the text, with the property that matched; 0
    // when none does. Numbers compare by PhoneNumbersMatch (a number with the same key first); file-as
    // and e-mail ignore case.
    CEOID FindByNumber(std::u16string_view number, CEPROPID& matched);
    CEOID FindByFileAs(std::u16string_view name, CEPROPID& matched);
    CEOID FindByEmail(std::u16string_view address, CEPROPID& matched);

    // The categories the contacts use, each once, in ordinal order, joined by ", "; none when no
    // contact has a category. False when the read failed.
    bool FolderCategories(std::optional<std::u16string>& categories);

    // Journal rows after seq, in write order, and the last sequence number written.
    std::vector<PimChange> ChangesAfter(int64_t seq, int limit = 1000);
    int64_t LastChangeSeq();

    // The journal's readers. Each says where it stands, so pruning keeps the rows it has not read;
    // lost says rows after seq were pruned before the reader came to them: it compares Versions
    // with what it last saw instead.
    int64_t AddReader(int64_t seq);
    void ReaderAt(int64_t reader, int64_t seq);
    void RemoveReader(int64_t reader);
    std::vector<PimChange> ChangesAfter(int64_t seq, int limit, bool& lost);
    // Every contact's version, and the journal's last row as of the same moment.
    bool Versions(std::unordered_map<CEOID, ContactVersion>& versions, int64_t& last);

    // The file-as name made of a contact's names when none is set: "Last, First Middle", else the
    // company, else empty.
    static std::u16string DerivedFileAs(const std::map<CEPROPID, PropValue>& props);

private:
    class ReadScope;
    bool LoadAll(CEOID oid, std::map<CEPROPID, PropValue>& props);
    bool Journal(PimChangeKind kind, CEOID oid);
    // Brings the order and the read values up to the last journal row; false when the read failed.
    bool Fresh();
    // After a commit of this program: the others and this program's next read learn of it.
    void Published();

    Device& device_;
    std::mutex mutex_;
    SqliteDb db_;
    JournalKeeper keeper_{db_, "contactjournal"};
    bool ok_ = false;
    // The store's order and the property values read, as of journal row orderSeq_: every change of
    // any program adds a row in its transaction and, once committed, raises the shared number to
    // it, so while the shared number still equals orderSeq_ nothing changed and no read of the
    // database is needed; any other number says the order must be read again and the values
    // forgotten.
    SharedSeq published_;
    bool orderValid_ = false;
    int64_t orderSeq_ = 0;
    std::vector<CEOID> order_;
    std::unordered_map<CEOID, int> positions_;
    // The values read of one contact, every property but the pictures; a property not among them
    // is not set. Only texts, numbers and dates are kept (pictures stay in the database), and with
    // thousands of contacts read once for a list they are most of the program's memory: each
    // contact's values are packed in one block, the count of values, then for each its id (two
    // units, low first) and its value, a text as its length (two units) and its units, a real as
    // four units, any other number as two.
    //
    // A text longer than kKeptTextUnits (only a damaged or hostile store holds names that long) is
    // kept as its id and the length 0xFFFFFFFF alone and read from the database when asked for, as
    // the pictures are: a list of thousands of such contacts costs no more than of plain ones.
    static constexpr size_t kKeptTextUnits = 256;
    struct KnownValues {
        std::unique_ptr<char16_t[]> packed;
        // The value of a property, none when it is not set; false when the value stays in the
        // database.
        bool Find(CEPROPID id, std::optional<PropValue>& value) const;
    };
    // One property of the contact read from the database; false when the read failed.
    bool ReadOne(CEOID oid, CEPROPID id, std::optional<PropValue>& value);
    // By the contacts' positions in the store's order; a contact not read yet has no block.
    std::vector<KnownValues> values_;
    using Aside = std::unordered_map<CEOID, KnownValues>;
    // Every property but the pictures of the contacts, kReadBatch of them a statement: into aside
    // when given (a contact not found gets no entry), else into values_; false when a read failed.
    static constexpr size_t kReadBatch = 64;
    bool ReadContacts(const std::vector<CEOID>& oids, Aside* aside);
    // The same for every contact of the store's order not known yet, in one statement.
    bool ReadEveryContact();
    // Keeps the rows (oid, propid, value) of a statement, each contact once all its rows are read:
    // into aside when given, else into values_ for the contacts of the order not known yet. False
    // when the statement failed.
    bool KeepRows(Statement& st, Aside* aside);
    // Reads the contact at a position of the order, not known yet, and those after it for a reader
    // going through them in order; false when the read failed.
    bool ReadFor(size_t position);
    size_t aheadEnd_ = 0;  // the position after the last contact read ahead
    size_t aheadWindow_ = 1;
};

}  // namespace hostce
