// The Favourites pane: the grid's layout, the store's round trips, gestures on the virtual clock,
// keys, the tiles' pixels, the picker and the contacts database's notifications, and pictures of
// the pane.
#include <hostce/reg.h>
#include <picturescript.h>
#include <pixels.h>
#include <registryfaults.h>
#include <testcontacts.h>
#include <testpictures.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contacts/favoritespane.h"
#include "contacts/ringtonepage.h"
#include "contacts/tests/contactsfixture.h"
#include "contacts/tests/drawnpage.h"
#include "framework/qorregistry.h"
#include "framework/qorstringhelper.h"
#include "framework/qortheme.h"
#include "pimdata/contactpicture.h"
#include "pimdata/selectcontactpage.h"

using namespace hostce::test;

namespace contactstest {
namespace {

using F = ContactField;

// Turns a wide string into a narrow one, unit by unit: a unit below 128 keeps its value and any
// other becomes '?'. A null pointer gives an empty string. This lets the tests compare value names
// and tile names with plain string literals, so u"c1A2B" comes out as "c1A2B".
std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += *s < 128 ? char(*s) : '?';
    return out;
}

// Answers the pages the program opens: the card is ended at once and its contact noted; the
// picker chooses the contact given (or is cancelled with -1).
class PageScript {
public:
    // Only one script can be live at a time, because the hook finds it through the single static
    // pointer. Each test case makes its own script as a local, so the records below start empty
    // for that case.
    PageScript() {
        s_script = this;
        CQorPage::SetActivationHook(&Activated);
    }
    // Puts back the program's usual activation hook and clears the pointer, so pages activated
    // after the script is gone are no longer answered.
    ~PageScript() {
        s_script = nullptr;
        CQorPage::SetActivationHook(&ContactsTalkKeyActivation);
    }
    // Each card's m_contactIndex, in the order the cards were activated; the gesture test compares
    // it with the store index of the tile's contact.
    std::vector<int> cards;      // the folder positions the card was opened at
    std::vector<int> ringtones;  // and the ring-tone page
    // Counts every Select Contact page activated while the script lives; a case with no tap on an
    // empty cell expects zero.
    int pickers = 0;           // Select Contact pages opened
    // Cleared at each picker, then filled from the shared contact list in its row order, so its
    // size is how many contacts the last picker offered.
    std::vector<LONG> offered; // the OIDs the last picker listed
    // Matched against each listed OID. Left at -1, no row matches and the picker is sent the key
    // that cancels it.
    LONG pick = -1;            // the OID the picker chooses; -1 cancels

private:
    // Runs the program's own activation handling first, so each page still gets its usual
    // activation handling before the script answers it.
    static void Activated(HWND window, WPARAM wParam, LPARAM lParam) {
        ContactsTalkKeyActivation(window, wParam, lParam);
        PageScript* self = s_script;
        auto* page = reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(window, GWL_USERDATA));
        // Only the activation itself (WA_ACTIVE) is answered, and only while a script is live and
        // the window carries a page pointer in GWL_USERDATA; deactivations and other windows pass
        // through untouched.
        if (!self || LOWORD(wParam) != WA_ACTIVE || !page) return;
        // The page's dynamic type decides the answer. A card or a ring-tone page records its
        // contact index and is ended with 1 or 2, so the modal call that opened it returns without
        // any user input.
        if (auto* card = dynamic_cast<CContactCard*>(page)) {
            self->cards.push_back(card->m_contactIndex);
            EndDialog(window, 1);
        } else if (auto* ringtones = dynamic_cast<CRingtonePage*>(page)) {
            self->ringtones.push_back(ringtones->m_contactIndex);
            EndDialog(window, 2);
        } else if (dynamic_cast<CSelectContactPage*>(page)) {
            ++self->pickers;
            self->offered.clear();
            // The row stays -1 unless some listed OID equals pick; with duplicates, the last
            // matching row wins.
            int row = -1;
            for (int i = 0; i < sharedContactList.GetCount(); ++i) {
                LONG oid = LONG(sharedContactList.GetItem(i)->userValue);
                self->offered.push_back(oid);
                if (oid == self->pick) row = i;
            }
            if (row >= 0) sharedContactList.Select(row, TRUE);
            // Posted, not sent, so the key-up reaches the picker through its own message loop once
            // activation has returned: F1 when the wanted contact was found and selected, F2
            // otherwise.
            PostMessageW(window, WM_KEYUP, row >= 0 ? VK_F1 : VK_F2, 0);
        }
    }
    static inline PageScript* s_script = nullptr;
};

// Every test builds on the contacts fixture and then empties the shared contact list and its
// count, so a list built by an earlier test is never read here.
class FavoritesTest : public ContactsFixture {
protected:
    void SetUp() override {
        ContactsFixture::SetUp();
        sharedContactList.Destroy();
        sharedContactCount = 0;
    }
    CFavoritesPane& Pane() { return main->FavoritesPane(); }
    CPoomSession* Session() { return CPoomSession::Instance(); }
    // The file-as name is set to the last name, so the store's file-as order follows the last
    // names the tests give.
    LONG Add(const char16_t* first, const char16_t* last) {
        return SaveContact(Session()->Application(),
                           {F{&IContact::put_FirstName, first}, F{&IContact::put_LastName, last},
                            F{&IContact::put_FileAs, last}});
    }
    // Tab 0 is Personal and any other tab is Business; the helpers below address the registry
    // through this choice alone.
    static const WCHAR* Key(int tab) { return tab ? kFavoritesBusinessKey : kFavoritesPersonalKey; }
    // The value name a favourite is stored under comes from the store itself. The checks further
    // down show it is "c" followed by the OID's 32-bit pattern in upper-case hex: 0x1A2B gives
    // "c1A2B" and -1 gives "cFFFFFFFF". That is at most nine characters, which fits the 16-unit
    // buffer.
    static std::u16string Name(LONG oid) {
        WCHAR name[16];
        CFavoritesStore::ValueName(name, oid);
        return name;
    }
    // Writes any bytes under any name, so a test can lay down records the pane would never write.
    // A failed ASSERT here ends only this helper; the calling test carries on, marked as failed.
    void WriteRaw(int tab, const std::u16string& name, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key(tab), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_BINARY, static_cast<const BYTE*>(data), size), 0);
        RegCloseKey(key);
    }
    // A well-formed record: the OID, column and row. The byte check in TheStoreRoundTrips shows it
    // is 12 bytes, each field a little-endian 32-bit integer.
    void Write(int tab, LONG oid, int column, int row) {
        FavoriteEntry e{oid, column, row};
        WriteRaw(tab, Name(oid), &e, sizeof e);
    }
    // The tab's stored values: name -> (OID, column, row), as "oid@c,r".
    std::map<std::u16string, std::string> Stored(int tab) {
        // Reads the tab back without the pane. A missing key gives an empty map, which is what
        // "nothing saved" means to the tests.
        std::map<std::u16string, std::string> out;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Key(tab), 0, KEY_READ, &key) != 0) return out;
        // Enumerates by index until RegEnumValueW returns anything but 0. The 400-unit name buffer
        // lets names of 300 characters be listed, so unreadable long-named values still appear in
        // the map.
        for (DWORD i = 0;; ++i) {
            WCHAR name[400] = {};
            BYTE data[64] = {};
            DWORD nameSize = 400, dataSize = 64, type = 0;
            if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != 0) break;
            FavoriteEntry e{};
            // At most 12 bytes are copied into a zeroed record. Shorter data leaves the trailing
            // fields 0, so the 8 bytes {a, 3} read as a at column 3, row 0. Longer data is cut to
            // its first 12 bytes.
            std::memcpy(&e, data, std::min<DWORD>(dataSize, 12));
            out[name] = Where(e.oid, e.column, e.row);
        }
        RegCloseKey(key);
        return out;
    }
    // Example: OID 5 in column 1, row 0 gives "5@1,0". The pair -1,-1 marks a tile the grid has
    // not placed.
    static std::string Where(LONG oid, int c, int r) {
        return std::to_string(oid) + "@" + std::to_string(c) + "," + std::to_string(r);
    }
    // The tiles of a tab as "oid@c,r", in list order; a tile on the grid must be where the grid says.
    std::vector<std::string> Tiles(int tab) {
        // The grid is indexed row first. Each placed tile must find its own list index in
        // grid[row][column], so a tile and the grid can never disagree about a cell without the
        // test failing.
        std::vector<std::string> out;
        CQorPtrArray& tiles = Pane().Store().Tiles(tab);
        for (int i = 0; i < tiles.GetCount(); ++i) {
            auto* t = static_cast<CContactTile*>(tiles.GetAt(i));
            out.push_back(Where(t->Oid(), t->m_column, t->m_row));
            if (t->m_column >= 0 && t->m_row >= 0) {
                EXPECT_EQ(Pane().Store().GridOf(tab)[t->m_row][t->m_column], i) << out.back();
            }
        }
        return out;
    }
    // Lays the pane out again from the store, as a rotation does.
    void Reload() {
        // The rect is cleared and then set back to the same numbers, so SetRect always receives a
        // rect other than the one the pane holds, as a rotation would.
        RECT r = Pane().m_rect;
        Pane().m_rect = RECT{};
        Pane().SetRect(r.left, r.top, r.right, r.bottom);
    }
    // Invalidating without erase and then calling UpdateWindow delivers WM_PAINT before returning.
    // As the round-trip test notes, the paint is where tiles without a cell are placed and, only
    // then, saved.
    void Paint() {
        InvalidateRect(main->window, nullptr, FALSE);
        UpdateWindow(main->window);
    }
    // The midpoint of the tile, not of the cell, with both halves rounded down by integer
    // division.
    POINT CellCentre(int c, int r) {
        RECT t = Pane().Layout().TileRect(c, r);
        return POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
    }
    // Sent straight to the main window in client coordinates, so each press is handled before the
    // call returns, with no input queue in between.
    void Down(POINT p) { SendMessageW(main->window, WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, p.y)); }
    void Move(POINT p) { SendMessageW(main->window, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }
    // After the release, Run lets the work the release posted finish (a card, a picker, a save)
    // before the test checks the result.
    void Up(POINT p) {
        SendMessageW(main->window, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        Run();
    }
};

// ---- Layout ------------------------------------------------------------------------------------

TEST_F(FavoritesTest, TheGridFitsEachScreenWithoutOverlap) {
    // In every row the tile is 4 pixels smaller than its cell in each direction: 59 gives 55, 120
    // gives 116, 159 gives 155. The case pane is zero where the main window's own pane is meant.
    struct Case {
        const char* what;
        int screenW, screenH;
        RECT pane;  // {} for the main window's own
        RECT grid;
        int columns, rows, cellW, cellH, tileW, tileH;
    } cases[] = {
        {"240x320", 240, 320, {}, {0, 38, 240, 280}, 4, 4, 59, 59, 55, 55},
        {"240x400", 240, 400, {}, {0, 38, 240, 360}, 4, 5, 59, 63, 55, 59},
        {"320x240", 320, 240, {}, {52, 0, 282, 240}, 4, 4, 56, 59, 52, 55},
        {"480x640", 480, 640, {}, {0, 76, 480, 560}, 4, 4, 119, 120, 115, 116},
        {"640x480", 640, 480, {}, {104, 0, 564, 480}, 4, 4, 114, 119, 110, 115},
        {"a very tall pane", 240, 320, {0, 0, 240, 1000}, {0, 38, 240, 1000}, 4, 6, 59, 159, 55, 155},
        {"a narrow landscape pane", 320, 240, {52, 0, 240, 240}, {52, 0, 202, 240}, 3, 4, 48, 59, 44, 55},
    };
    // Each case restarts the program at its own screen size. SetRect is called only when the case
    // gives a pane with a non-zero right edge.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen(c.screenW, c.screenH);
        Start();
        CFavoritesPane& p = Pane();
        if (c.pane.right) p.SetRect(c.pane.left, c.pane.top, c.pane.right, c.pane.bottom);
        EXPECT_EQ(p.Layout().m_gridRect.left, c.grid.left);
        EXPECT_EQ(p.Layout().m_gridRect.top, c.grid.top);
        EXPECT_EQ(p.Layout().m_gridRect.right, c.grid.right);
        EXPECT_EQ(p.Layout().m_gridRect.bottom, c.grid.bottom);
        EXPECT_EQ(p.Layout().m_columns, c.columns);
        EXPECT_EQ(p.Layout().m_rows, c.rows);
        EXPECT_EQ(p.Layout().m_cellSize[0], c.cellW);
        EXPECT_EQ(p.Layout().m_cellSize[1], c.cellH);
        RECT t = p.Layout().TileRect(0, 0);
        EXPECT_EQ(t.right - t.left, c.tileW);
        EXPECT_EQ(t.bottom - t.top, c.tileH);
        // Every tile must stay inside the grid, and EXPECT_LT requires at least one pixel of gap
        // to the right and below, so neighbouring tiles never touch.
        for (int r = 0; r < p.Layout().m_rows; ++r)
            for (int col = 0; col < p.Layout().m_columns; ++col) {
                RECT a = p.Layout().TileRect(col, r);
                EXPECT_LE(a.right, p.Layout().m_gridRect.right);
                EXPECT_LE(a.bottom, p.Layout().m_gridRect.bottom);
                if (col + 1 < p.Layout().m_columns) {
                    EXPECT_LT(a.right, p.Layout().TileRect(col + 1, r).left);
                }
                if (r + 1 < p.Layout().m_rows) {
                    EXPECT_LT(a.bottom, p.Layout().TileRect(col, r + 1).top);
                }
            }
        // Points beside the grid fall on its edge cells.
        int col = -1, row = -1;
        const RECT& g = p.Layout().m_gridRect;
        // CellAt clamps: a point 30 pixels above and left of the grid falls on cell 0,0, and one
        // 30 pixels beyond the bottom-right falls on the last column and row.
        p.Layout().CellAt(g.left - 30, g.top - 30, &col, &row);
        EXPECT_EQ(col, 0);
        EXPECT_EQ(row, 0);
        p.Layout().CellAt(g.right + 30, g.bottom + 30, &col, &row);
        EXPECT_EQ(col, p.Layout().m_columns - 1);
        EXPECT_EQ(row, p.Layout().m_rows - 1);
        // Stopped at the end of each case, so the next Screen and Start begin without the previous
        // layout.
        Stop();
    }
}

// ---- The store ---------------------------------------------------------------------------------

TEST_F(FavoritesTest, TheStoreRoundTrips) {
    // Contact b is deleted before any case runs, so its OID stands for a contact the store no
    // longer has. Run delivers the deletion's notification first.
    Start();
    LONG a = Add(u"Ann", u"Avery"), b = Add(u"Bob", u"Berg"), c = Add(u"Cy", u"Cole");
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(Session()->DeleteContact(b), S_OK);
    Run();
    // Both tab keys are deleted at the start of each case, so a case sees only what its own setup
    // writes.
    auto wipe = [] {
        QorRegDeleteTree(HKEY_CURRENT_USER, kFavoritesPersonalKey);
        QorRegDeleteTree(HKEY_CURRENT_USER, kFavoritesBusinessKey);
    };
    // 301 characters, longer than the 255 the corrupt-values test says the load will read.
    std::u16string longName = u"c" + std::u16string(300, u'9');
    struct Case {
        const char* what;
        std::function<void()> before;
        std::vector<std::string> personal, business;  // tiles after loading
        std::map<std::u16string, std::string> after;  // Personal after a save
    } cases[] = {
        {"no key", [] {}, {}, {}, {}},
        {"only the Business key", [&] { Write(1, a, 1, 0); }, {}, {Where(a, 1, 0)}, {}},
        {"a deleted contact is dropped",
         [&] {
             Write(0, a, 0, 0);
             Write(0, b, 1, 0);
             Write(0, c, 2, 0);
         },
         {Where(a, 0, 0), Where(c, 2, 0)},
         {},
         {{Name(a), Where(a, 0, 0)}, {Name(c), Where(c, 2, 0)}}},
        {"data under 12 bytes leaves the row 0",
         [&] {
             // Eight bytes: the OID, then 3 as the column, with no row. The zero-filled rest of
             // the record reads as row 0, giving a@3,0.
             int32_t two[2] = {a, 3};
             WriteRaw(0, Name(a), two, sizeof two);
         },
         {Where(a, 3, 0)},
         {},
         {{Name(a), Where(a, 3, 0)}}},
        {"an over-long name or data in the middle hides nothing after it",
         [&] {
             // Between the two well-formed values lie one under a name too long to read and one of
             // 16 bytes. Neither stops c's own value from loading, and the save keeps all four
             // because it deletes nothing the load failed to read.
             Write(0, a, 0, 0);
             FavoriteEntry e{b, 1, 0};
             WriteRaw(0, longName, &e, sizeof e);
             int32_t wide[4] = {c, 2, 0, 0};
             WriteRaw(0, u"cwide", wide, sizeof wide);
             Write(0, c, 3, 0);
         },
         {Where(a, 0, 0), Where(c, 3, 0)},
         {},
         // Values the load could not read are not its to delete.
         {{Name(a), Where(a, 0, 0)}, {longName, Where(b, 1, 0)}, {u"cwide", Where(c, 2, 0)}, {Name(c), Where(c, 3, 0)}}},
        {"a second entry on a taken cell is shown on the first free one and keeps its own",
         [&] {
             // Both name cell 1,1. The first loaded keeps it; c loads at -1,-1, and after the
             // paint places it, its stored value still says 1,1.
             Write(0, a, 1, 1);
             Write(0, c, 1, 1);
         },
         {Where(a, 1, 1), Where(c, -1, -1)},
         {},
         {{Name(a), Where(a, 1, 1)}, {Name(c), Where(c, 1, 1)}}},
        {"a negative OID",
         [&] {
             // A negative OID is stored under "cFFFFFFFB". No tile is made for it, and its value
             // is gone once the save has run.
             Write(0, -5, 0, 0);
             Write(0, a, 1, 0);
         },
         {Where(a, 1, 0)},
         {},
         {{Name(a), Where(a, 1, 0)}}},
    };
    // Each case runs in the same order: wipe, write, reload, compare both tabs' tiles, paint so
    // unplaced tiles get cells, save Personal, then compare the stored values.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        wipe();
        k.before();
        Reload();
        EXPECT_EQ(Tiles(0), k.personal);
        EXPECT_EQ(Tiles(1), k.business);
        Paint();  // places what has no cell, and saves only then
        Pane().SaveFavorites();
        EXPECT_EQ(Stored(0), k.after);
    }
    EXPECT_EQ(Narrow(Name(0x1A2B).c_str()), "c1A2B");
    EXPECT_EQ(Narrow(Name(-1).c_str()), "cFFFFFFFF");
    // The record's bytes.
    wipe();
    // Entry a at column 2, row 3 must come back as 12 bytes: a's four bytes low first, then
    // 2,0,0,0, then 3,0,0,0.
    Write(0, a, 2, 3);
    Reload();
    Pane().SaveFavorites();
    BYTE data[16] = {};
    DWORD size = sizeof data;
    ASSERT_EQ(QorRegReadValue(u"SOFTWARE\\Tovrani\\VeduvZelkin\\Favs\\Personal", Name(a).c_str(), data, &size), S_OK);
    ASSERT_EQ(size, 12u);
    const BYTE expected[12] = {BYTE(a), BYTE(a >> 8), BYTE(a >> 16), BYTE(a >> 24), 2, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(data, expected, 12), 0);
    // A key that cannot be written keeps what it held.
    Write(0, c, 0, 0);
    Reload();
    // Key creation is refused while the remove command runs, so its save cannot write. Cell 2,3 is
    // a's, so a's tile leaves memory while both stored values stay.
    RefuseCreatingKeys();
    Pane().m_selectedColumn = 2, Pane().m_selectedRow = 3;
    SendMessageW(main->window, WM_COMMAND, kRemoveFavoriteCommand, 0);
    // The fault is cleared before the checks, so Stored can open the key again.
    ClearRegistryFaults();
    EXPECT_EQ(Tiles(0), std::vector<std::string>{Where(c, 0, 0)});
    EXPECT_EQ(Stored(0).size(), 2u) << "both values survive the failed save";
}

// Corrupt values beside valid ones, as another program or a damaged registry may leave them: the
// load and the paints of both tabs write nothing; every valid entry it can read shows, and what it
// cannot read stays in the store, also after the user changes the tab.
TEST_F(FavoritesTest, ALoadNeverRewritesTheStoreAndKeepsValidEntriesBesideCorruptOnes) {
    // The contact gone is deleted after being added, so its value names a contact that no longer
    // exists.
    Start();
    LONG a = Add(u"Ann", u"Avery"), b = Add(u"Bob", u"Berg"), c = Add(u"Cy", u"Cole"), d = Add(u"Di", u"Dahl");
    LONG gone = Add(u"Gus", u"Gone");
    ASSERT_TRUE(a && b && c && d && gone);
    ASSERT_EQ(Session()->DeleteContact(gone), S_OK);
    Run();
    const std::u16string longName = u"c" + std::u16string(299, u'B');
    struct Value {
        const char* what;
        int tab;
        std::u16string name;
        DWORD type;
        std::string data;
    };
    // The raw bytes of a well-formed record, so the table below can add bytes to it or cut it
    // short.
    auto entry = [](LONG oid, int column, int row) {
        FavoriteEntry e{oid, column, row};
        return std::string(reinterpret_cast<const char*>(&e), sizeof e);
    };
    // Personal receives seven values and Business two. The "cshort" value holds only d's four OID
    // bytes, which reads as cell 0,0, already taken by a. Name(c) and "cwide" both name c, with
    // different cells.
    const Value values[] = {
        {"valid", 0, Name(a), REG_BINARY, entry(a, 0, 0)},
        {"valid, under a 300-character name", 0, longName, REG_BINARY, entry(b, 1, 0)},
        {"data of 16 bytes", 0, u"cwide", REG_BINARY, entry(c, 2, 0) + std::string(4, '\x7f')},
        {"only an OID: the cell of the valid one", 0, u"cshort", REG_BINARY, entry(d, 0, 0).substr(0, 4)},
        {"a deleted contact", 0, Name(gone), REG_BINARY, entry(gone, 3, 0)},
        {"a cell off every grid", 0, Name(c), REG_BINARY, entry(c, 40, -7)},
        {"text, not binary", 0, u"ctext", REG_SZ, std::string("x\0y\0\0\0", 6)},
        {"valid, on a cell of a larger grid", 1, Name(b), REG_BINARY, entry(b, 5, 5)},
        {"valid", 1, Name(a), REG_BINARY, entry(a, 0, 0)},
    };
    // Each value is written with its own type, so the REG_SZ value really is text and not a binary
    // record.
    for (const Value& v : values) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key(v.tab), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
        ASSERT_EQ(RegSetValueExW(key, v.name.c_str(), 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                                 DWORD(v.data.size())),
                  0)
            << v.what;
        RegCloseKey(key);
    }
    // Every value of a tab: name, type and bytes.
    auto raw = [&](int tab) {
        std::map<std::u16string, std::pair<DWORD, std::string>> out;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Key(tab), 0, KEY_READ, &key) != 0) return out;
        for (DWORD i = 0;; ++i) {
            WCHAR name[400] = {};
            BYTE data[64] = {};
            DWORD nameSize = 400, dataSize = 64, type = 0;
            if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != 0) break;
            out[name] = {type, std::string(reinterpret_cast<char*>(data), dataSize)};
        }
        RegCloseKey(key);
        return out;
    };
    // Taken before the load. The sizes 7 and 2 confirm every write landed, so the later equality
    // checks compare against the full set.
    const auto personal = raw(0), business = raw(1);
    ASSERT_EQ(personal.size(), 7u);
    ASSERT_EQ(business.size(), 2u);

    // The load and three paints, with Business shown in between through m_shownTab, must leave
    // both keys byte for byte as they were.
    Reload();
    Paint();
    Pane().m_shownTab = 1;
    Paint();
    Pane().m_shownTab = 0;
    Paint();
    EXPECT_EQ(raw(0), personal) << "the load and the paints rewrote Personal";
    EXPECT_EQ(raw(1), business) << "the load and the paints rewrote Business";
    // What shows: the valid entries it can read, the others on free cells.
    std::vector<std::string> shown = Tiles(0);
    EXPECT_EQ(shown.front(), Where(a, 0, 0));
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [&](const std::string& t) { return t.starts_with(std::to_string(b) + "@"); }), 0)
        << "an entry under a name longer than 255 characters is not read";

    // A change by the user writes the tab: the tiles as they stand, the cells of tiles only shown
    // elsewhere kept, and nothing it never read dropped.
    Pane().m_shownTab = 1;
    // Business holds b at 5,5, which no grid here has. The explicit save must still write 5,5 back
    // unchanged rather than the cell the paint gave it.
    Pane().SaveFavorites();
    EXPECT_EQ(raw(1), business) << "the tile of the larger grid keeps its cell";
    Pane().m_shownTab = 0;
    // Selecting a's cell and sending the remove command is a change by the user, so it saves
    // Personal. Run lets that save finish before the key is read.
    Pane().m_selectedColumn = 0, Pane().m_selectedRow = 0;
    SendMessageW(main->window, WM_COMMAND, kRemoveFavoriteCommand, 0);
    Run();
    auto after = raw(0);
    // After that save, a's value and the deleted contact's value are gone, while the two values
    // the load could not read keep their exact bytes.
    EXPECT_EQ(after.count(Name(a)), 0u) << "the removed tile";
    EXPECT_EQ(after.count(Name(gone)), 0u) << "the deleted contact goes at the save";
    EXPECT_EQ(after.at(longName), personal.at(longName));
    EXPECT_EQ(after.at(u"cwide"), personal.at(u"cwide"));
}

// Seventeen contacts, named "Pa" to "Pq". The first 16 fill a 4 by 4 grid through i % 4 and i / 4,
// and the seventeenth is written at 0,0, which is already taken.
TEST_F(FavoritesTest, AFullGridIsNotSavedAtEveryPaint) {
    Start();
    std::vector<LONG> oids;
    for (int i = 0; i < 17; ++i) {
        std::u16string name = u"P" + std::u16string(1, char16_t(u'a' + i));
        oids.push_back(Add(u"X", name.c_str()));
        Write(0, oids.back(), i % 4, i < 16 ? i / 4 : 0);
    }
    Run();
    Reload();
    Paint();
    // With no free cell the paint places nothing, so the last tile stays at -1,-1.
    EXPECT_EQ(Tiles(0).back(), Where(oids.back(), -1, -1)) << "no cell is free";
    // The next paint, and a drag's, write nothing.
    QorRegDeleteTree(HKEY_CURRENT_USER, kFavoritesPersonalKey);
    // The key is deleted first, so any save made by these two paints would show up as stored
    // values; the map must stay empty.
    Paint();
    Paint();
    EXPECT_TRUE(Stored(0).empty());
}

// The tile is shown on the first free cell of the rotated grid; the store keeps its own cell, which
// it has again when the phone turns back.
TEST_F(FavoritesTest, ATileOffTheRotatedGridTakesTheFirstFreeCellAndKeepsItsOwnInTheStore) {
    // 240 by 400 gives a grid of 4 columns and 5 rows, so row 4 exists only here.
    Screen(240, 400);
    Start();
    LONG a = Add(u"Ann", u"Avery"), b = Add(u"Bob", u"Berg");
    Run();
    Write(0, a, 0, 4);
    Write(0, b, 0, 0);
    Reload();
    ASSERT_EQ(Pane().Layout().m_rows, 5);
    EXPECT_EQ(Tiles(0), (std::vector<std::string>{Where(a, 0, 4), Where(b, 0, 0)}));
    // The landscape screen gives 5 columns and 4 rows. Row 4 is now off the grid, and a is shown
    // on the first free cell, 1,0, since b holds 0,0.
    Screen(400, 240);
    SetWindowPos(main->window, nullptr, 0, 0, 400, 240, SWP_NOZORDER);
    Run();
    ASSERT_EQ(Pane().Layout().m_columns, 5);
    ASSERT_EQ(Pane().Layout().m_rows, 4);
    Paint();
    EXPECT_EQ(Tiles(0), (std::vector<std::string>{Where(a, 1, 0), Where(b, 0, 0)}));
    // The paint did not change the store: a's value still says 0,4.
    EXPECT_EQ(Stored(0).at(Name(a)), Where(a, 0, 4));
    Pane().SaveFavorites();
    EXPECT_EQ(Stored(0).at(Name(a)), Where(a, 0, 4)) << "while it stands where the paint put it";
    // Turned back to 5 rows, a finds its stored cell 0,4 again.
    Screen(240, 400);
    SetWindowPos(main->window, nullptr, 0, 0, 240, 400, SWP_NOZORDER);
    Run();
    Paint();
    EXPECT_EQ(Tiles(0), (std::vector<std::string>{Where(a, 0, 4), Where(b, 0, 0)}));
}

// ---- Gestures ----------------------------------------------------------------------------------

class GestureTest : public FavoritesTest {
protected:
    // Both tests in this group start from a at 0,0 and b at 1,0 on Personal, laid out and painted,
    // with the virtual clock given a read step of 1.
    void Open() {
        Start();
        clock.SetReadStep(1);
        a = Add(u"Ann", u"Avery");
        b = Add(u"Bob", u"Berg");
        Run();
        Write(0, a, 0, 0);
        Write(0, b, 1, 0);
        Reload();
        Paint();
    }
    LONG a = 0, b = 0;
};

// A card records the store index of its contact, so the expected cards are given as a's index.
TEST_F(GestureTest, TapsHoldsAndDrags) {
    Open();
    CFavoritesPane& p = Pane();
    int posA = Session()->IndexOfOid(a);
    POINT onA = CellCentre(0, 0), onB = CellCentre(1, 0), empty = CellCentre(2, 2);
    // A step's time is added to the virtual clock before its message is sent, so each press and
    // release is timed by the clock, not by the wall.
    struct Step {
        uint32_t at;  // ms after the previous step
        char what;    // d down, m move, u up
        POINT p;
    };
    // locked and selectFirst set the pane's state before the steps; cards, pickers and tiles are
    // what the steps must lead to.
    struct Case {
        const char* what;
        bool locked;
        bool selectFirst;  // the pressed cell was selected already
        std::vector<Step> steps;
        std::vector<int> cards;
        int pickers;
        std::vector<std::string> tiles;
    } cases[] = {
        {"a tap at 300 ms opens the card", false, false, {{0, 'd', onA}, {300, 'u', onA}}, {posA}, 0,
         {Where(a, 0, 0), Where(b, 1, 0)}},
        {"a release at 800 ms does nothing", false, false, {{0, 'd', onA}, {800, 'u', onA}}, {}, 0,
         {Where(a, 0, 0), Where(b, 1, 0)}},
        {"the selected tile held 800 ms opens the card", false, true, {{0, 'd', onA}, {800, 'u', onA}}, {posA}, 0,
         {Where(a, 0, 0), Where(b, 1, 0)}},
        {"a 20-pixel drag moves nothing but the tile", false, false,
         {{0, 'd', onA}, {50, 'm', POINT{onA.x + 20, onA.y}}, {50, 'u', POINT{onA.x + 20, onA.y}}}, {}, 0,
         {Where(a, 0, 0), Where(b, 1, 0)}},
        {"a locked drag released within 700 ms opens the card", true, false,
         {{0, 'd', onA}, {50, 'm', POINT{onA.x + 20, onA.y}}, {50, 'u', POINT{onA.x + 20, onA.y}}}, {posA}, 0,
         {Where(a, 0, 0), Where(b, 1, 0)}},
        {"a drop on a tile swaps the two", false, false, {{0, 'd', onA}, {50, 'm', onB}, {50, 'u', onB}}, {}, 0,
         {Where(a, 1, 0), Where(b, 0, 0)}},
        {"a drag past the grid's edge drops on the edge cell", false, false,
         {{0, 'd', onA}, {50, 'm', POINT{2, 276}}, {50, 'u', POINT{2, 276}}}, {}, 0,
         {Where(a, 0, 3), Where(b, 1, 0)}},
        {"a release over the tab bar mid-drag", false, false,
         {{0, 'd', onA}, {50, 'm', onB}, {50, 'u', POINT{onB.x, 300}}}, {}, 0, {Where(a, 0, 0), Where(b, 1, 0)}},
        {"a release over the header mid-drag", false, false,
         {{0, 'd', onA}, {50, 'm', onB}, {50, 'u', POINT{onB.x, 10}}}, {}, 0, {Where(a, 0, 0), Where(b, 1, 0)}},
        {"a quick swipe from an empty cell onto a tile", false, false,
         {{0, 'd', empty}, {30, 'm', onB}, {30, 'u', onB}}, {}, 0, {Where(a, 0, 0), Where(b, 1, 0)}},
        {"a tap on an empty cell runs the picker", false, false, {{0, 'd', empty}, {100, 'u', empty}}, {}, 1,
         {Where(a, 0, 0), Where(b, 1, 0)}},
    };
    // Each case writes the two entries again and reloads, so a swap made by an earlier case never
    // carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(0, a, 0, 0);
        Write(0, b, 1, 0);
        Reload();
        // Set directly on the pane, so the same steps can be run both locked and unlocked, and
        // with the pressed cell already selected or not.
        p.m_locked = c.locked;
        p.m_selectedColumn = c.selectFirst ? 0 : -1;
        p.m_selectedRow = c.selectFirst ? 0 : -1;
        PageScript script;
        for (const Step& s : c.steps) {
            clock.Advance(s.at);
            if (s.what == 'd') Down(s.p);
            if (s.what == 'm') Move(s.p);
            if (s.what == 'u') Up(s.p);
        }
        EXPECT_EQ(script.cards, c.cards);
        EXPECT_EQ(script.pickers, c.pickers);
        // Whatever the gesture, the press has ended and no tile is pressed afterwards. The release
        // has not moved the main window to another pane.
        EXPECT_EQ(p.m_pressState, 0);
        EXPECT_EQ(p.m_pressedTile, -1);
        EXPECT_EQ(main->ActivePaneIndex(), kPaneFavorites) << "the release stays with the pane";
        EXPECT_EQ(Tiles(0), c.tiles);
        // Every tile's value is expected under its own name with its shown cell. Moves must be
        // saved, and gestures that move nothing must leave the writes as they were.
        std::map<std::u16string, std::string> stored;
        for (const auto& t : c.tiles) {
            LONG oid = std::stol(t.substr(0, t.find('@')));
            stored[Name(oid)] = t;
        }
        EXPECT_EQ(Stored(0), stored);
    }
    // The pane is left unlocked after the last case.
    p.m_locked = 0;
}

TEST_F(GestureTest, TheIndicatorAndTheHeaderSwitchTabs) {
    Open();
    CFavoritesPane& p = Pane();
    // The indicator's centre is used as the grip; it is read again after the first drag, because
    // the indicator then stands elsewhere.
    RECT ind = p.IndicatorRect();
    POINT grip{(ind.left + ind.right) / 2, (ind.top + ind.bottom) / 2};
    // Dragged most of the way and released outside the pane: it settles at the nearer end.
    Down(grip);
    // 150 pixels to the right and released at y 300, outside the pane: the indicator settles on
    // tab 1, the nearer end.
    Move(POINT{grip.x + 150, grip.y});
    Up(POINT{grip.x + 150, 300});
    EXPECT_EQ(p.m_shownTab, 1);
    EXPECT_EQ(p.m_indicatorDragged, 0);
    EXPECT_EQ(main->ActivePaneIndex(), kPaneFavorites);
    // Dragged a little: it slides back, the tab stays.
    ind = p.IndicatorRect();
    // Moved only 20 pixels, the indicator slides back and the tab stays 1.
    grip = POINT{(ind.left + ind.right) / 2, (ind.top + ind.bottom) / 2};
    Down(grip);
    Move(POINT{grip.x - 20, grip.y});
    Up(POINT{grip.x - 20, grip.y});
    EXPECT_EQ(p.m_shownTab, 1);
    // Taps on the halves.
    Down(POINT{30, 10});
    // A tap at 30,10 falls in the header's left half and shows tab 0; tapping it again leaves tab
    // 0 in place, and its two tiles are untouched.
    Up(POINT{30, 10});
    EXPECT_EQ(p.m_shownTab, 0);
    Down(POINT{30, 10});
    Up(POINT{30, 10});
    EXPECT_EQ(p.m_shownTab, 0);
    EXPECT_EQ(Tiles(0).size(), 2u);
}

// Three interruptions of a press: the dragged contact deleted, another contact deleted, and a
// rotation.
TEST_F(GestureTest, NotificationsAndRotationDuringADrag) {
    Open();
    CFavoritesPane& p = Pane();
    POINT onA = CellCentre(0, 0), onB = CellCentre(1, 0);
    // Deleting the dragged tile's contact ends the press.
    Down(onB);
    // A diagonal move of 40 pixels must bring the press to state 3 before the deletion, so the
    // deletion lands during the drag.
    Move(POINT{onB.x + 40, onB.y + 40});
    ASSERT_EQ(p.m_pressState, 3);
    ASSERT_EQ(Session()->DeleteContact(b), S_OK);
    Run();
    EXPECT_EQ(p.m_pressState, 0);
    EXPECT_EQ(Tiles(0), std::vector<std::string>{Where(a, 0, 0)});
    Up(POINT{onB.x + 40, onB.y + 40});
    EXPECT_EQ(Tiles(0), std::vector<std::string>{Where(a, 0, 0)});
    // Deleting another contact under a press keeps the press on its own tile.
    LONG c = Add(u"Cy", u"Cole");
    // The new contact is placed at 2,0. Dragging it 70 pixels down, more than the 59-pixel cell
    // height of a 240 by 320 grid, drops it one row lower while a's contact is deleted under the
    // press.
    Run();
    Write(0, c, 2, 0);
    Reload();
    POINT onC = CellCentre(2, 0);
    Down(onC);
    Move(POINT{onC.x, onC.y + 70});
    ASSERT_EQ(Session()->DeleteContact(a), S_OK);
    Run();
    Up(POINT{onC.x, onC.y + 70});
    EXPECT_EQ(Tiles(0), std::vector<std::string>{Where(c, 2, 1)});
    // A rotation under a drag cancels it; the release then does nothing.
    Down(CellCentre(2, 1));
    // A drag from 2,1 to 0,0 is under way when the screen turns. The rotation ends the press, so
    // the later release moves nothing and c stays at 2,1.
    Move(CellCentre(0, 0));
    ASSERT_EQ(p.m_pressState, 3);
    Screen(320, 240);
    SetWindowPos(main->window, nullptr, 0, 0, 320, 240, SWP_NOZORDER);
    Run();
    EXPECT_EQ(p.m_pressState, 0);
    Up(CellCentre(0, 0));
    EXPECT_EQ(Tiles(0), std::vector<std::string>{Where(c, 2, 1)});
    (void)onA;
}

// ---- Keys --------------------------------------------------------------------------------------

TEST_F(FavoritesTest, KeysMoveTheSelectionAndHandOverToTheTabBar) {
    Start();
    CFavoritesPane& p = Pane();
    // The number of the bottom row, so the cases hold for whatever row count the default screen
    // gives.
    int last = p.Layout().m_rows - 1;
    // From a selection and a key: the selection expected after it, and whether the pane took the
    // key (1) or left it to others (0).
    struct Case {
        int c, r;
        UINT key;
        int toC, toR;
        int taken;
    } cases[] = {
        {-1, -1, VK_UP, 0, last, 1}, {-1, -1, VK_DOWN, -1, -1, 0}, {-1, -1, VK_LEFT, -1, -1, 0},
        {0, 0, VK_LEFT, 0, 0, 1},    {0, 0, VK_RIGHT, 1, 0, 1},    {3, 0, VK_RIGHT, 3, 0, 1},
        {1, 0, VK_UP, 1, 0, 1},      {1, 1, VK_UP, 1, 0, 1},       {1, 1, VK_DOWN, 1, 2, 1},
        {1, last, VK_DOWN, 1, last, 0}, {1, 1, 'A', 1, 1, 1},
    };
    // With nothing selected, Up selects the bottom-left cell while Down and Left are not taken. At
    // the grid's edges the key is taken and the selection stays. Down on the bottom row is not
    // taken, and a letter is taken but moves nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c << "," << c.r << " key " << c.key);
        p.m_selectedColumn = c.c, p.m_selectedRow = c.r;
        EXPECT_EQ(p.KeyDown(main->window, c.key, 0), c.taken);
        EXPECT_EQ(p.m_selectedColumn, c.toC);
        EXPECT_EQ(p.m_selectedRow, c.toR);
    }
    // Through the window: Down on the last row gives the tab bar the focus, Up takes it back.
    p.m_selectedColumn = 0, p.m_selectedRow = last;
    // Sent to the window rather than to the pane, so the untaken Down on the bottom row goes on to
    // the tab bar, and Up from the tab bar comes back to the same cell.
    SendMessageW(main->window, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(p.HasFocus()) << "the tab bar took the key and the focus with it";
    SendMessageW(main->window, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(p.m_selectedColumn, 0);
    EXPECT_EQ(p.m_selectedRow, last);
    EXPECT_FALSE(main->TabBar().HasFocus());
    Stop();
    // In landscape Up selects the top-left cell.
    Screen(320, 240);
    // Landscape is restarted from nothing selected; here Up selects 0,0, the top-left, where
    // portrait chose the bottom-left.
    Start();
    EXPECT_EQ(Pane().KeyDown(main->window, VK_UP, 0), 1);
    EXPECT_EQ(Pane().m_selectedColumn, 0);
    EXPECT_EQ(Pane().m_selectedRow, 0);
}

// ---- Tiles' pixels -----------------------------------------------------------------------------

TEST_F(FavoritesTest, TilesShowThePicturesCentreOrThePlaceholder) {
    Start();
    CQorSurface placeholder, target;
    HDC screen = GetDC(nullptr);
    // The probes are masked to the bits the 16-bit surface keeps, so an expected colour is written
    // masked too, such as 0xF8FCF8 for white.
    auto colourAt = [&](int x, int y) { return target.GetPixel(x, y) & 0xF8FCF8; };
    // A picture of four quarters: red, green, blue, white around the centre.
    auto quarters = [](int w, int h) {
        // Each pixel's colour is picked by quarter: red top-left, green top-right, blue
        // bottom-left, white bottom-right. Every probe therefore tells which part of the picture
        // was drawn.
        return PngBytes(
            w, h,
            [w, h](int x, int y) -> uint32_t {
                bool right = x >= w / 2, lower = y >= h / 2;
                return right ? (lower ? 0xFFFFFFFF : 0xFF00FF00) : (lower ? 0xFF0000FF : 0xFFFF0000);
            },
            false);
    };
    LONG big = Add(u"Big", u"Picture"), none = Add(u"No", u"Picture");
    WritePhoneFile(u"\\big.png", quarters(100, 100));
    ASSERT_EQ(Session()->SetPictureFromFile(big, u"\\big.png"), S_OK);
    // Pictures are decoded to cover (cell - 2) x (cell - 2): 100 x 100 for these cells.
    int32_t cell[2] = {102, 102};
    // A 55 by 55 target, the tile size of a 59-pixel cell, to paint tiles into outside the pane.
    ASSERT_EQ(target.CreateSize(screen, 55, 55, FALSE, TRUE, FALSE, -1), S_OK);
    struct Case {
        int pictureSide;  // 0: the contact's own, decoded
        std::vector<std::pair<POINT, COLORREF>> probes;
    } cases[] = {
        // The centre 55 x 55 of 100 x 100: the four quarters meet in the middle.
        {0, {{{10, 10}, 0x0000F8}, {{45, 10}, 0x00FC00}, {{10, 45}, 0xF80000}, {{45, 45}, 0xF8FCF8}}},
        // 20 x 20 in the middle over grey; nothing is read beside it.
        {20, {{{2, 2}, 0x787878}, {{20, 20}, 0x0000F8}, {{34, 34}, 0xF8FCF8}, {{52, 52}, 0x787878}}},
    };
    // The 100-pixel picture is shown by its centre: (100 - 55) / 2 = 22 pixels are cut from each
    // side, so probe 10 reads source 32 (red or blue) and probe 45 reads source 67 (green or
    // white). As a COLORREF, red reads 0x0000F8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pictureSide);
        CContactTile tile;
        ASSERT_EQ(tile.Load(big, 0, 0, cell), 1);
        ASSERT_EQ(tile.LoadPicture(), 1);
        ASSERT_NE(tile.m_record.picture, nullptr);
        EXPECT_EQ(tile.m_record.picture->Width(), 100);
        // The decoded picture is swapped for a 20 by 20 one, built from two 10 by 10 blocks taken
        // on either side of the source's centre. Painted at (55 - 20) / 2 = 17, it covers 17 to
        // 37, so probe 20 reads its red block and probe 34 its white one, while 2 and 52 read the
        // grey around it.
        if (c.pictureSide) {
            CQorSurface* small = new CQorSurface;
            ASSERT_EQ(small->CreateSize(screen, 20, 20, FALSE, TRUE, FALSE, -1), S_OK);
            small->Blit(0, 0, 10, 10, *tile.m_record.picture, 40, 40, 0, 255);
            small->Blit(10, 10, 10, 10, *tile.m_record.picture, 50, 50, 0, 255);
            // The decoded surface is deleted before the pointer is replaced, so the tile holds
            // only the small one.
            delete tile.m_record.picture;
            tile.m_record.picture = small;
        }
        tile.Paint(target.dc, RECT{0, 0, 55, 55}, nullptr, Pane().m_tileFont, TRUE, nullptr, FALSE);
        for (auto [p, colour] : c.probes) EXPECT_EQ(colourAt(p.x, p.y), colour) << p.x << "," << p.y;
    }
    // Names: none over a picture unless asked; always without one.
    auto whiteCount = [&](int top, int bottom) {
        // Counts masked white pixels across the full 55-pixel width in rows top to bottom, as the
        // measure of name text drawn in that band.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 55; ++x) n += colourAt(x, y) == 0xF8FCF8;
        return n;
    };
    // A contact without a picture: LoadPicture leaves the pointer null, and both names are written
    // in white, first name above and last name below.
    CContactTile named;
    ASSERT_EQ(named.Load(none, 0, 0, cell), 1);
    named.LoadPicture();
    EXPECT_EQ(named.m_record.picture, nullptr);
    named.Paint(target.dc, RECT{0, 0, 55, 55}, nullptr, Pane().m_tileFont, TRUE, nullptr, FALSE);
    EXPECT_GT(whiteCount(0, 27), 0) << "the first name in the upper half";
    EXPECT_GT(whiteCount(28, 55), 0) << "the last name in the lower half";
    // A company's own contact shows its company, its first word where a first name stands and the
    // rest where a last name does; a single word only in the upper half.
    for (auto [company, lower] : {std::pair{u"Taxi Central", true}, std::pair{u"Acme", false}}) {
        // The contact has only a company. The target is filled black before each paint, so white
        // left over from the previous tile does not count.
        LONG firm = SaveContact(Session()->Application(), {F{&IContact::put_CompanyName, company}});
        CContactTile tile;
        ASSERT_EQ(tile.Load(firm, 0, 0, cell), 1);
        target.FillRect(RECT{0, 0, 55, 55}, 0x000000);
        tile.Paint(target.dc, RECT{0, 0, 55, 55}, nullptr, Pane().m_tileFont, TRUE, nullptr, FALSE);
        EXPECT_GT(whiteCount(0, 27), 0) << "the company in the upper half";
        EXPECT_EQ(whiteCount(28, 55) > 0, lower);
    }
    CContactTile pictured;
    ASSERT_EQ(pictured.Load(big, 0, 0, cell), 1);
    pictured.LoadPicture();
    target.FillRect(RECT{0, 0, 55, 55}, 0x000000);
    pictured.Paint(target.dc, RECT{0, 0, 55, 55}, nullptr, Pane().m_tileFont, TRUE, nullptr, FALSE);
    // The same pictured tile is painted without and then with the last argument set; only the
    // second paint writes the name over the picture, so it adds white pixels in the upper half.
    int plain = whiteCount(0, 27);
    pictured.Paint(target.dc, RECT{0, 0, 55, 55}, nullptr, Pane().m_tileFont, TRUE, nullptr, TRUE);
    EXPECT_GT(whiteCount(0, 27), plain) << "Always show name writes over the picture";
    // The placeholder: 55 on 55 as it is, on 40 x 40 scaled, a smaller one centred over grey.
    Reload();
    // After a reload at the default size the placeholder is 55 wide. With the pane set to 180 by
    // 218, tiles become 40 pixels and the placeholder is scaled to 40 by 40.
    EXPECT_EQ(Pane().m_placeholder.Width(), 55);
    Pane().SetRect(0, 0, 180, 218);
    RECT t = Pane().Layout().TileRect(0, 0);
    EXPECT_EQ(t.right - t.left, 40);
    EXPECT_EQ(Pane().m_placeholder.Width(), 40);
    EXPECT_EQ(Pane().m_placeholder.Height(), 40);
    Screen(240, 320);
    CQorSurface wide;
    ASSERT_EQ(wide.CreateSize(screen, 80, 60, FALSE, TRUE, FALSE, -1), S_OK);
    // The 40 by 40 placeholder is painted into an 80 by 60 target, so it is centred and the
    // corners 2,2 and 78,58 show the grey around it.
    named.Paint(wide.dc, RECT{0, 0, 80, 60}, &Pane().m_placeholder, nullptr, TRUE, nullptr, FALSE);
    EXPECT_EQ(wide.GetPixel(2, 2) & 0xF8FCF8, 0x787878u);
    EXPECT_EQ(wide.GetPixel(78, 58) & 0xF8FCF8, 0x787878u);
    ReleaseDC(nullptr, screen);
}

TEST_F(FavoritesTest, ATilesPictureIsReadOnceForEachCellSize) {
    Start();
    LONG a = Add(u"Ann", u"Avery"), b = Add(u"Bo", u"Berg");
    // Both contacts get the same picture, but a is placed on Personal and b on Business, so only
    // one tab is shown at the paint.
    WritePhoneFile(u"\\face.png", SolidPng(100, 100, 0x00FF00));
    ASSERT_EQ(Session()->SetPictureFromFile(a, u"\\face.png"), S_OK);
    ASSERT_EQ(Session()->SetPictureFromFile(b, u"\\face.png"), S_OK);
    Run();
    Write(0, a, 0, 0);
    Write(1, b, 0, 0);
    Reload();
    Paint();
    auto tileOf = [&](int tab) { return static_cast<CContactTile*>(Pane().Store().Tiles(tab).GetAt(0)); };
    CContactTile* tile = tileOf(0);
    ASSERT_NE(tile->m_record.picture, nullptr);
    EXPECT_EQ(tile->m_record.picture->Width(), Pane().Layout().m_cellSize[0] - 2);
    // A picture is decoded only when its tab is painted, so b's tile still has none.
    EXPECT_EQ(tileOf(1)->m_record.picture, nullptr) << "the tab not shown decodes nothing";
    // Painted again, the tile shows the picture it holds: marked, the mark stays.
    tile->m_record.picture->FillRect(RECT{0, 0, 4, 4}, 0x0000FF);
    // The mark written into the held picture survives the repaint, which shows the paint reuses
    // the decoded surface instead of reading the file again.
    Paint();
    ASSERT_NE(tile->m_record.picture, nullptr);
    EXPECT_EQ(tile->m_record.picture->GetPixel(1, 1) & 0xF8FCF8, 0x0000F8u);
    // Another cell size reads it again at that size.
    int before = Pane().Layout().m_cellSize[0];
    // The current rect is kept so the original cell size can be restored after the check at the
    // smaller size.
    RECT r = Pane().m_rect;
    Pane().SetRect(0, 0, 180, 218);
    ASSERT_NE(Pane().Layout().m_cellSize[0], before);
    // The tile is looked up again after each SetRect, so the checks never rest on the old pointer
    // still being the tab's first tile.
    tile = tileOf(0);
    Paint();
    ASSERT_NE(tile->m_record.picture, nullptr);
    // At the new cell size the picture is decoded again at cell - 2, and pixel 1,1 shows the
    // file's green instead of the mark.
    EXPECT_EQ(tile->m_record.picture->Width(), Pane().Layout().m_cellSize[0] - 2);
    EXPECT_EQ(tile->m_record.picture->GetPixel(1, 1) & 0xF8FCF8, 0x00FC00u);
    // Back at the first size, the picture is read once more, at before - 2.
    Pane().SetRect(r.left, r.top, r.right, r.bottom);
    tile = tileOf(0);
    Paint();
    ASSERT_NE(tile->m_record.picture, nullptr);
    EXPECT_EQ(tile->m_record.picture->Width(), before - 2);
}

// ---- The picker and the notifications ------------------------------------------------------------

LONG_PTR s_doomed = 0;

TEST_F(FavoritesTest, ThePickerOffersWhatTheTabHasNot) {
    Start();
    // The virtual clock gets a read step of 1, as in the gesture tests, before the taps on empty
    // cells.
    clock.SetReadStep(1);
    LONG a = Add(u"Ann", u"Avery"), b = Add(u"Bob", u"Berg"), c = Add(u"Cy", u"Cole");
    Run();
    CFavoritesPane& p = Pane();
    // A press and release at the same point with no time added, which is a tap on the cell; Up
    // then runs posted work, so the picker has been answered when it returns.
    auto tapEmpty = [&](int col, int row) {
        POINT at = CellCentre(col, row);
        Down(at);
        Up(at);
    };
    PageScript script;
    // The picker chooses a, so the tap on the empty cell 2,1 adds a's tile there and saves it at
    // once.
    script.pick = a;
    tapEmpty(2, 1);
    EXPECT_EQ(Tiles(0), std::vector<std::string>{Where(a, 2, 1)});
    EXPECT_EQ(Stored(0).at(Name(a)), Where(a, 2, 1));
    // Personal's Ann is offered on Business.
    p.SwitchTab(1);
    // Business holds no tiles yet, so all three contacts are offered, a included, although a is a
    // Personal favourite.
    script.pick = a;
    tapEmpty(0, 0);
    EXPECT_EQ(script.offered.size(), 3u);
    EXPECT_EQ(Tiles(1), std::vector<std::string>{Where(a, 0, 0)});
    // A removed favourite is offered again; a cancelled picker changes nothing.
    p.m_selectedColumn = 0, p.m_selectedRow = 0;
    // a's tile at 0,0 on Business is removed, then a picker is cancelled: all three contacts are
    // offered again, and neither the tiles nor the stored values change.
    SendMessageW(main->window, WM_COMMAND, kRemoveFavoriteCommand, 0);
    EXPECT_TRUE(Tiles(1).empty());
    script.pick = -1;
    tapEmpty(3, 3);
    EXPECT_EQ(script.offered.size(), 3u) << "Ann is back";
    EXPECT_TRUE(Tiles(1).empty());
    EXPECT_TRUE(Stored(1).empty());
    // A contact deleted before its tile loads adds nothing.
    script.pick = b;
    // The hook is a lambda without captures, so it can be passed where a plain function is taken;
    // that is why the OID it deletes is read from the global s_doomed. It replaces the script's
    // hook until the line that restores it.
    CQorPage::SetActivationHook([](HWND window, WPARAM wParam, LPARAM lParam) {
        auto* page = dynamic_cast<CSelectContactPage*>(reinterpret_cast<CQorWnd*>(GetWindowLongPtrW(window, GWL_USERDATA)));
        if (page && LOWORD(wParam) == WA_ACTIVE) {
            for (int i = 0; i < sharedContactList.GetCount(); ++i)
                if (sharedContactList.GetItem(i)->userValue == s_doomed) sharedContactList.Select(i, TRUE);
            // b is selected, then deleted while the picker is still open, and then the picker is
            // confirmed, so the tile has to load for a contact that no longer exists.
            CPoomSession::Instance()->DeleteContact(LONG(s_doomed));
            PostMessageW(window, WM_KEYUP, VK_F1, 0);
        }
    });
    // Set before the tap, since the hook reads it only when the picker activates.
    s_doomed = b;
    tapEmpty(1, 1);
    EXPECT_TRUE(Tiles(1).empty());
    // The program's usual hook is put back here; the script's destructor sets it again at the end
    // of the test.
    CQorPage::SetActivationHook(&ContactsTalkKeyActivation);
    (void)c;
}

TEST_F(FavoritesTest, TheContactsDatabasesChangesReachTheTiles) {
    Start();
    LONG a = Add(u"Ann", u"Avery"), b = Add(u"Bob", u"Berg");
    Run();
    // a is on both tabs and b only on Business, so each notification touches one tab or both.
    Write(0, a, 0, 0);
    Write(1, b, 0, 0);
    Write(1, a, 1, 0);
    Reload();
    Paint();
    // A Business-only favourite deleted while Personal shows.
    ASSERT_EQ(Session()->DeleteContact(b), S_OK);
    // Deleting the Business-only contact while Personal is shown removes its Business tile; a
    // stays where it was in both tabs.
    Run();
    EXPECT_EQ(Tiles(0), std::vector<std::string>{Where(a, 0, 0)});
    EXPECT_EQ(Tiles(1), std::vector<std::string>{Where(a, 1, 0)});
    // A change reloads the tile in both tabs.
    IItem* item = Session()->ItemFromOid(a);
    // The first name is changed through the contact's own interface and saved, as another program
    // would change it. The notification must reload a's tile in both tabs.
    ASSERT_TRUE(item);
    IContact* contact = nullptr;
    ASSERT_EQ(item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact)), S_OK);
    BSTR name = SysAllocString(u"Anna");
    contact->put_FirstName(name);
    contact->Save();
    SysFreeString(name);
    contact->Release();
    item->Release();
    Run();
    for (int tab : {0, 1})
        EXPECT_EQ(Narrow(static_cast<CContactTile*>(Pane().Store().Tiles(tab).GetAt(0))->m_record.firstName), "Anna");
    // A removed tile's cell is drawn again empty.
    Paint();
    // A pixel 8 below the top of cell 0,0, centred, is read before and after a's deletion.
    // UpdateWindow makes the pending repaint happen before the second read.
    RECT cell = Pane().Layout().TileRect(0, 0);
    HDC screen = GetDC(nullptr);
    COLORREF before = GetPixel(screen, (cell.left + cell.right) / 2, cell.top + 8);
    ASSERT_EQ(Session()->DeleteContact(a), S_OK);
    Run();
    UpdateWindow(main->window);
    COLORREF after = GetPixel(screen, (cell.left + cell.right) / 2, cell.top + 8);
    ReleaseDC(nullptr, screen);
    EXPECT_NE(before, after);
    EXPECT_TRUE(Tiles(0).empty());
}

TEST_F(FavoritesTest, TheSoftKeyMenuActsOnTheSelectedTile) {
    Start();
    LONG a = Add(u"Ann", u"Avery");
    Run();
    Write(0, a, 1, 0);
    Reload();
    // Nothing selected: the tile's items are disabled, "Lock items" is not.
    main->ShowMainMenu();
    // Nothing is selected when the menu is built: item 0 is the remove command with flags 4, while
    // item 5, the lock command, has flags 0.
    ASSERT_GE(main->Menu().GetCount(), 6);
    EXPECT_EQ(main->Menu().GetItem(0)->commandId, int(kRemoveFavoriteCommand));
    EXPECT_EQ(main->Menu().GetItem(0)->flags, 4);
    EXPECT_EQ(main->Menu().GetItem(5)->commandId, int(kLockItemsCommand));
    EXPECT_EQ(main->Menu().GetItem(5)->flags, 0);
    main->Menu().Close();
    // The soft key gives the tab bar the focus before the menu opens; the menu still acts on the
    // tile that was selected.
    Run(1100);  // past the closed menu's busy time
    // Cell 1,0 is a's, so the menu opened by the soft key's key-up must act on a although the tab
    // bar now has the focus.
    Pane().m_selectedColumn = 1, Pane().m_selectedRow = 0;
    SendMessageW(main->window, WM_KEYUP, VK_F1, 0);
    EXPECT_FALSE(Pane().HasFocus());
    ASSERT_GE(main->Menu().GetCount(), 6);
    EXPECT_EQ(main->Menu().GetItem(0)->flags, 0);
    {
        PageScript script;
        // With a script live, the ring-tone command opens the ring-tone page, which records a's
        // store index and is ended at once.
        SendMessageW(main->window, WM_COMMAND, kSetRingtoneCommand, 0);
        Run();
        EXPECT_EQ(script.ringtones, std::vector<int>{Session()->IndexOfOid(a)});
    }
    // The remove command also saves, so both the tile list and the stored values are empty
    // afterwards.
    SendMessageW(main->window, WM_COMMAND, kRemoveFavoriteCommand, 0);
    EXPECT_TRUE(Tiles(0).empty());
    EXPECT_TRUE(Stored(0).empty());
    // Locking sets m_locked to 1, and the menu rebuilt after the busy time shows item 5 with flags
    // 1.
    SendMessageW(main->window, WM_COMMAND, kLockItemsCommand, 0);
    EXPECT_EQ(Pane().m_locked, 1);
    main->Menu().Close();
    Run(1100);
    main->ShowMainMenu();
    EXPECT_EQ(main->Menu().GetItem(5)->flags, 1) << "shown checked";
    main->Menu().Close();
}

TEST_F(FavoritesTest, TheCameraPictureIsKeptUnlessStored) {
    Start();
    LONG a = Add(u"Ann", u"Avery");
    Run();
    Write(0, a, 0, 0);
    Reload();
    Pane().m_selectedColumn = 0, Pane().m_selectedRow = 0;
    // The picture script answers the camera with whatever file it was last given through Shoot,
    // and counts each request.
    PictureScript pictures;
    WritePhoneFile(u"\\shot.png", SolidPng(40, 40, 0x00FF00));
    pictures.Shoot(u"\\shot.png");
    SendMessageW(main->window, WM_COMMAND, kTakePictureCommand, 0);
    Run();
    // One request, and the tile now holds a picture from the shot.
    EXPECT_EQ(pictures.CameraRequests(), 1);
    auto* tile = static_cast<CContactTile*>(Pane().Store().Tiles(0).GetAt(0));
    ASSERT_NE(tile->m_record.picture, nullptr) << "the shot is the contact's picture";
    // Where the tests expect the camera's shot to be found; it must be gone after a shot the store
    // accepts.
    const char16_t* shot = u"\\My Documents\\My Pictures\\IMAGE.jpg";
    EXPECT_FALSE(PhoneFileExists(shot)) << "a stored shot is deleted";
    // A shot the store refuses (above its size cap) is kept.
    WritePhoneFile(u"\\huge.png", std::string(kPictureMaxFileBytes + 1, 'x'));
    // A file one byte over kPictureMaxFileBytes is refused, so the camera is asked again but its
    // shot stays on the phone.
    pictures.Shoot(u"\\huge.png");
    SendMessageW(main->window, WM_COMMAND, kTakePictureCommand, 0);
    Run();
    EXPECT_EQ(pictures.CameraRequests(), 2);
    EXPECT_TRUE(PhoneFileExists(shot));
    // Without a file-as name there is no camera.
    LONG nameless = SaveContact(Session()->Application(), {F{&IContact::put_Email1Address, u"zed@example.org"}});
    // The contact has only an e-mail address and no file-as name, so the take-picture command
    // makes no camera request and the count stays 2.
    Run();
    Write(0, nameless, 1, 0);
    Reload();
    Pane().m_selectedColumn = 1, Pane().m_selectedRow = 0;
    SendMessageW(main->window, WM_COMMAND, kTakePictureCommand, 0);
    Run();
    EXPECT_EQ(pictures.CameraRequests(), 2);
}

}  // namespace
}  // namespace contactstest

namespace contactstest {
namespace {

// Whether two colours are within a few steps in each channel, as 16-bit colours leave them.
bool Near(COLORREF a, COLORREF b, int steps = 24) {
    // Only the three low bytes are compared, and each must differ by at most steps. Example:
    // 0x343434 and 0x3A3030 differ by 4, 4 and 6, so they count as near at 8.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > steps) return false;
    return true;
}

// What the grid on the screen shows, cell by cell: a tile's rounded corner lets the grid's fill
// through; the tile with a picture shows the picture's blue inside; the selected tile has the
// selection frame at its edge where the others have their own frame; an empty cell shows its
// add mark over the cell's skin.
void CheckGrid(const hostce::Surface& shown, CFavoritesPane& pane, const std::set<std::pair<int, int>>& tiles,
               std::pair<int, int> pictured, std::pair<int, int> selected) {
    // Every cell of the laid-out grid is checked, so a tile drawn in the wrong cell fails both in
    // its own cell and in the one it should have filled.
    for (int r = 0; r < pane.Layout().m_rows; ++r)
        for (int c = 0; c < pane.Layout().m_columns; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
            RECT t = pane.Layout().TileRect(c, r);
            int w = t.right - t.left, h = t.bottom - t.top;
            if (!tiles.count({c, r})) {
                // The add mark over the cell's skin, in the cell's middle.
                const CQorSurface& skin = pane.m_skins[CFavoritesPane::kCellSkin].m_composed;
                // The middle third of an empty cell is compared with the same part of the composed
                // cell skin. More than w / 2 pixels must differ, which is where the add mark is
                // drawn; for a 55-pixel tile that is 28 of about 19 by 19.
                ASSERT_NE(skin.dc, nullptr);
                RECT middle{t.left + w / 3, t.top + h / 3, t.right - w / 3, t.bottom - h / 3};
                EXPECT_GT(hostce::test::DifferingPixels(shown, middle, *hostce::test::PictureOf(skin.dc),
                                                        POINT{w / 3, h / 3}),
                          w / 2)
                    << "the add mark";
                continue;
            }
            // The corner away from the tab bar and the header, whose raised parts reach into the grid.
            COLORREF corner = hostce::test::ColourAt(shown, t.right - 1, t.bottom - 1);
            // The tile's bottom-right pixel must be the grid's fill within 8 steps, as the rounded
            // corner leaves it. The other corners are not used, because the tab bar and the header
            // reach into the grid.
            EXPECT_TRUE(Near(corner, 0x343434, 8)) << "the corner: " << hostce::test::DescribeColour(corner);
            // The point a sixth in from the left and a sixth up from the bottom falls in the
            // picture's blue only on the pictured tile; every other tile must be far from that
            // blue.
            COLORREF inside = hostce::test::ColourAt(shown, t.left + w / 6, t.top + h * 5 / 6);
            bool isPictured = std::pair{c, r} == pictured;
            if (isPictured)
                EXPECT_TRUE(Near(inside, RGB(0x30, 0x60, 0xD8), 40)) << hostce::test::DescribeColour(inside);
            else
                EXPECT_FALSE(Near(inside, RGB(0x30, 0x60, 0xD8), 40)) << hostce::test::DescribeColour(inside);
            const CQorSurface& frame = pane.m_skins[CFavoritesPane::kSelectionSkin].m_composed;
            ASSERT_NE(frame.dc, nullptr);
            // Two pixels in from the left edge at half height, compared with the same pixel of the
            // composed selection frame. It may be near that pixel only on the selected tile.
            COLORREF edge = hostce::test::ColourAt(shown, t.left + 2, t.top + h / 2);
            COLORREF marked = frame.GetPixel(2, h / 2);
            bool isSelected = std::pair{c, r} == selected;
            EXPECT_EQ(Near(edge, marked, 16), isSelected)
                << "the edge " << hostce::test::DescribeColour(edge) << ", the selection frame's "
                << hostce::test::DescribeColour(marked);
        }
}

// Each screen size is run with themes 0 and 3. Each run saves pictures of the empty grid, the
// Personal tab, a drag in progress and the Business tab, and checks them as they are saved.
TEST_F(FavoritesTest, PicturesOfThePane) {
    const std::string shots = VESK_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    auto save = [&](const std::string& what) {
        HDC screen = GetDC(nullptr);
        EXPECT_TRUE(SavePng(screen, shots + "/contacts_favorites_" + what + "_" + std::to_string(width) + "x" +
                                        std::to_string(height) + ".png"));
        ReleaseDC(nullptr, screen);
    };
    WritePhoneFile(u"\\face.png", PngBytes(
                                      80, 80,
                                      [](int x, int y) -> uint32_t {
                                          // An 80 by 80 picture with a round head of radius 18
                                          // centred at 40,34, over a background whose value grows
                                          // by one with each row.
                                          int dx = x - 40, dy = y - 34;
                                          bool head = dx * dx + dy * dy < 18 * 18;
                                          return head ? 0xFFE8B890 : 0xFF3060A0 + uint32_t(y);
                                      },
                                      false));
    for (auto [w, h] : {std::pair{240, 320}, std::pair{480, 640}, std::pair{320, 240}, std::pair{640, 480}}) {
        for (int scheme : {0, 3}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " scheme " << scheme);
            Screen(w, h);
            Start();
            clock.SetReadStep(1);
            // The theme index is set first and then the pane reloads its theme image, so the skins
            // the checks read are the theme's own.
            QorSetThemeIndex(scheme);
            main->FavoritesPane().ReloadThemeImage();
            std::string tag = scheme ? "pink_" : "";
            InvalidateRect(main->window, nullptr, FALSE);
            UpdateWindow(main->window);
            save(tag + "empty");
            // Before any favourite is written, every cell must show its add mark and none may show
            // a tile.
            CheckGrid(*ScreenNow(), Pane(), {}, {-1, -1}, {-1, -1});
            const char16_t* names[][2] = {{u"Ann", u"Avery"}, {u"Bob", u"Berg"}, {u"Cy", u"Cole"},
                                          {u"Dee", u"Dunn"},  {u"Eve", u"Moss"}, {u"Florence", u"Nightingale"}};
            std::vector<LONG> oids;
            for (auto& n : names) oids.push_back(Add(n[0], n[1]));
            Session()->SetPictureFromFile(oids[1], u"\\face.png");
            Run();
            // The first five contacts go to Personal through i % 4 and i / 4, filling row 0 and
            // then cell 0,1. Business gets the last contact at 1,1 and the pictured one at 0,0.
            for (int i = 0; i < 5; ++i) Write(0, oids[size_t(i)], i % 4, i / 4);
            Write(1, oids[5], 1, 1);
            Write(1, oids[1], 0, 0);
            Reload();
            // Cell 2,0 is selected before painting, and 1,0 holds the pictured contact, as the
            // check below expects.
            Pane().m_selectedColumn = 2, Pane().m_selectedRow = 0;
            Paint();
            Run();
            save(tag + "personal");
            CheckGrid(*ScreenNow(), Pane(), {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}}, {1, 0}, {2, 0});
            // The header's pixels are kept while Personal is shown, so the Business header can be
            // shown to differ.
            const RECT header = Pane().Layout().m_headerRect;
            auto headerNow = [&] {
                std::vector<COLORREF> pixels;
                auto shown = ScreenNow();
                for (int y = header.top; y < header.bottom; ++y)
                    for (int x = header.left; x < header.right; ++x) pixels.push_back(hostce::test::ColourAt(*shown, x, y));
                return pixels;
            };
            const std::vector<COLORREF> personalHeader = headerNow();
            // A drag in progress.
            POINT from = CellCentre(0, 0), to = CellCentre(1, 1);
            // The drag is stopped partway to 1,1, 10 pixels past the midpoint, and the screen is
            // saved while the dragged tile is drawn there.
            Down(from);
            Move(POINT{(from.x + to.x) / 2 + 10, (from.y + to.y) / 2 + 10});
            save(tag + "drag");
            {
                // The dragged tile follows the pen in the selection frame.
                CFavoritesPane& p = Pane();
                // The dragged tile is drawn at the pen less the offset where it was grabbed; its
                // left edge at half height must match the selection frame.
                POINT at{p.m_dragX - p.m_grabX, p.m_dragY - p.m_grabY};
                const CQorSurface& frame = p.m_skins[CFavoritesPane::kSelectionSkin].m_composed;
                int h = frame.Height();
                EXPECT_TRUE(Near(hostce::test::ColourAt(*ScreenNow(), at.x + 2, at.y + h / 2), frame.GetPixel(2, h / 2),
                                 16));
            }
            // Released at the same midpoint, then Business is shown, with its two tiles and cell
            // 1,1 expected as selected.
            Up(POINT{(from.x + to.x) / 2 + 10, (from.y + to.y) / 2 + 10});
            Pane().SwitchTab(1);
            Paint();
            Run();
            save(tag + "business");
            CheckGrid(*ScreenNow(), Pane(), {{0, 0}, {1, 1}}, {0, 0}, {1, 1});
            EXPECT_TRUE(headerNow() != personalHeader) << "the header shows Business";
            // The theme is put back to 0, and both keys are deleted after Stop, so the next size
            // and theme start from an empty grid again.
            QorSetThemeIndex(0);
            Stop();
            QorRegDeleteTree(HKEY_CURRENT_USER, kFavoritesPersonalKey);
            QorRegDeleteTree(HKEY_CURRENT_USER, kFavoritesBusinessKey);
        }
    }
}

}  // namespace
}  // namespace contactstest
