// A list page as each program shows it, with the pictures the build draws for that program:
// its backdrop, glyph strip and selection skin, at both screen profiles, written to
// build/screenshots.
#include <devicetest.h>
#include <hostce/resource.h>
#include <inputinjector.h>
#include <pixels.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/qordraw.h"
#include "framework/qorhelpers.h"
#include "framework/qorpage.h"
#include "framework/qortheme.h"
#include "framework/qortouchlist.h"

using namespace hostce::test;

namespace {

struct Look {
    const char* program;
    const char* title;
    QorSkinPicture skin;
    UINT strip, selection;  // the strip's low-resolution id; its high-resolution id is the next
    // The strip and the selection skin are registered from this id on (strip, high strip,
    // selection): two programs use the same ids for their own pictures, and one test program
    // holds all four.
    UINT registeredAt;
};
const Look kLooks[] = {
    {"contacts", "Select Contact", kQorContactsSkin, 176, 178, 940},
    {"ringhost", "Call Log", kQorRinghostSkin, 244, 246, 950},
    {"ruleboard", "Block List", kQorRuleboardSkin, 144, 146, 960},
    {"codeatlas", "Countries", kQorCodeatlasSkin, 144, 146, 970},
};

// Builds the table only once per process. Each later call returns at the emptiness check. Each
// picture is read from VESK_PICTURES/<program>/<id>.png and registered under its registeredAs id.
void RegisterPictures() {
    // Both vectors are static because the registered table keeps pointers into the strings after
    // this function returns.
    static std::vector<std::string> bytes;
    static std::vector<HostceEmbeddedResource> table;
    if (!table.empty()) return;
    struct Wanted {
        const char* program;
        UINT id, registeredAs;
    };
    std::vector<Wanted> wanted;
    for (const Look& l : kLooks) {
        // Skin pictures keep their own ids. Only the strip and selection pictures are moved to the
        // registeredAt range.
        for (UINT id : {l.skin.low, l.skin.high}) wanted.push_back({l.program, id, id});
        wanted.push_back({l.program, l.strip, l.registeredAt});
        // Ranges ten apart never overlap, since each uses three ids. For example, ruleboard and
        // codeatlas both read 144, 145 and 146, and register them at 960 to 962 and 970 to 972.
        wanted.push_back({l.program, l.strip + 1, l.registeredAt + 1});
        wanted.push_back({l.program, l.selection, l.registeredAt + 2});
    }
    // Reserving first means later push_backs never reallocate, so the data() pointers already
    // placed in table stay valid.
    bytes.reserve(wanted.size());
    for (const Wanted& w : wanted) {
        std::ifstream in(std::string(VESK_PICTURES) + "/" + w.program + "/" + std::to_string(w.id) + ".png",
                         std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        bytes.push_back(content.str());
        // The table entry points at the string just stored in bytes, whose address the reservation
        // keeps fixed.
        table.push_back({u"GIF", 0, nullptr, WORD(w.registeredAs),
                         reinterpret_cast<const unsigned char*>(bytes.back().data()), DWORD(bytes.back().size())});
    }
    HostceRegisterResources(table.data(), table.size());
}

// A picker page: a title, the list in the content area, "Ok" and "Cancel".
class ListPage : public CQorPage {
public:
    // Points at a string the test owns, which must outlive every draw.
    const char16_t* title = u"";
    CQorTouchList list;

    // The base computes m_contentRect first, and the list is then sized to it. Reversing the two
    // calls would give the list the previous layout.
    LRESULT OnSize(HWND w, WPARAM wParam, LPARAM lParam) override {
        CQorPage::OnSize(w, wParam, lParam);
        list.SetRect(m_contentRect.left, m_contentRect.top, m_contentRect.right - m_contentRect.left,
                     m_contentRect.bottom - m_contentRect.top);
        return 1;
    }
    void DrawTitle(CQorSurface& back, const RECT&, const RECT&) override {
        RECT r = m_titleRect;
        // The indent scales with the profile's small-icon width.
        r.left += GetSystemMetrics(SM_CXSMICON) / 4;
        QorDrawText(back.dc, title, r, DT_VCENTER, m_titleFont, 0x333333, TRANSPARENT);
    }
    void DrawSoftKeys(CQorSurface& back, const RECT&, const RECT&) override {
        RECT half = m_softKeyRect;
        // Splits the bar at its midpoint. On a 240-wide bar, "Ok" takes 0 to 120 and "Cancel"
        // takes 120 to 240.
        half.right = (half.left + half.right) / 2;
        QorDrawTextShadow(back.dc, u"Ok", half, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
        half.left = half.right;
        half.right = m_softKeyRect.right;
        QorDrawTextShadow(back.dc, u"Cancel", half, DT_CENTER | DT_VCENTER, m_titleFont, 0xFFFFFF, 0, TRANSPARENT);
    }
    // The list's result becomes the page's content result, which decides whether the paint is
    // kept.
    int DrawContent(CQorSurface& back, const RECT& client, const RECT& clip) override {
        return list.Draw(back, client, clip);
    }
};

class ListPageLook : public DeviceTest {
protected:
    // The cached display depth is cleared before and after each test, so every test reads the
    // depth of the screen it sets.
    void SetUp() override {
        QorForgetDisplayBpp();
        RegisterPictures();
    }
    void TearDown() override { QorForgetDisplayBpp(); }
};

}  // namespace

TEST_F(ListPageLook, EachProgramShowsAListPageAtBothProfiles) {
    std::filesystem::create_directories(VESK_SCREENSHOT_DIR);
    const char16_t* names[] = {u"Adams, Ann", u"Baker, Bob", u"Brown, Bea", u"Clark, Cy",  u"Davis, Dan",
                               u"Evans, Eve", u"Fox, Finn",  u"Green, Gus", u"Hill, Hana", u"Irwin, Ida",
                               u"Jones, Jo",  u"King, Kai",  u"Lane, Lou",  u"Moore, Mia", u"Nash, Ned"};
    for (const Look& look : kLooks)
        for (int width : {240, 480}) {
            // Portrait at 4:3: 240 gives 320, and 480 gives 640.
            int height = width * 4 / 3;
            SCOPED_TRACE(::testing::Message() << look.program << " at " << width << " x " << height);
            UseScreen(width, height);
            // Depends on the profile just set by UseScreen, and chooses which strip id the list
            // loads.
            bool hi = QorIsHiRes();
            CQorSkinPainter painter(look.skin);
            ASSERT_EQ(painter.Attach(GetDesktopWindow(), GetModuleHandleW(nullptr)), S_OK);
            CQorSurface back;
            ListPage page;
            // Widens each byte to a char16_t, which matches only for ASCII titles like those in
            // kLooks.
            std::u16string title(look.title, look.title + std::strlen(look.title));
            page.title = title.c_str();
            ASSERT_EQ(page.SetSkin(&back, &painter, TRUE, TRUE), 1);

            CQorTouchList& list = page.list;
            // The high-resolution strip was registered one id after the low one.
            list.SetGlyphStrip(hi ? look.registeredAt + 1 : look.registeredAt);
            list.SetSelectionSkin(look.registeredAt + 2);
            list.SetTextColors(0xFFFFFF, 0xFFFFFF, QorSchemeColor(0));
            ASSERT_EQ(list.LoadSkins(GetDesktopWindow(), GetModuleHandleW(nullptr)), S_OK);
            // Init comes before any item is added, and the skins were loaded just before it.
            list.Init(nullptr, nullptr, GetModuleHandleW(nullptr), 15, FALSE);
            list.AddHeader(u"A");
            list.AddTextItem(names[0], 5000, 0, 0);
            list.AddHeader(u"B");
            list.AddTextItem(names[1], 5000, QorListItem::Checked, 0);
            list.AddTextItem(names[2], 5000, QorListItem::Unchecked, 0);
            list.AddSeparator();
            // names[3] to names[14] follow the separator, and names[5], "Evans, Eve", is added
            // disabled.
            for (int i = 3; i < 15; ++i) list.AddTextItem(names[i], 5000, i == 5 ? QorListItem::Disabled : 0, 0);
            ASSERT_EQ(list.Select(3, TRUE), S_OK);

            // Layout is done only after the items and skins are in place, since OnSize sizes the
            // list to the content rectangle.
            page.OnSize(nullptr, 0, MAKELPARAM(width, height));
            // Scrolling to item 1's top moves the thumb away from the top of the track, which the
            // check below relies on.
            list.ScrollTo(list.ItemTop(1), TRUE);
            CQorSurface screen;
            ASSERT_EQ(screen.CreateSize(nullptr, width, height, FALSE, TRUE, FALSE, -1), S_OK);
            RECT client{0, 0, width, height};
            ASSERT_EQ(page.OnDraw(screen.dc, &client), 1);

            // The thumb has left the top of the track; the selected row is lit by its skin.
            RECT thumb = list.ThumbRect();
            EXPECT_GT(thumb.top, list.m_upArrowRect.bottom);
            // Takes item 3's top in list coordinates, subtracts the scroll offset, adds the item
            // area's top and half the item's height. The result is the screen y of the middle of
            // the selected row.
            int row = list.ItemTop(3) - list.m_offset + list.m_itemRect.top + list.ItemHeight(3) / 2;
            // Compares the same x one item height lower, the next row, so a selection skin that
            // paints nothing would make the two pixels equal.
            EXPECT_NE(screen.GetPixel(list.m_itemRect.left + 2, row),
                      screen.GetPixel(list.m_itemRect.left + 2, row + list.ItemHeight(3)));
            // For example, build/screenshots/listpage_contacts_240x320.png, one per program and
            // width.
            std::string path = std::string(VESK_SCREENSHOT_DIR) + "/listpage_" + look.program + "_" +
                               std::to_string(width) + "x" + std::to_string(height) + ".png";
            EXPECT_TRUE(SavePng(screen.dc, path)) << path;
        }
}
