// The phone's contact view and editor: layout, painting, input and the modal loop.
#include "pim/contactscreenwindow.h"

#include <hostce/gdi.h>
#include <hostce/systemlook.h>

#include <algorithm>

#include "pim/contactprops.h"
#include "pim/contactscreens.h"
#include "pim/contactstore.h"
#include "win/messageboxlayout.h"
#include "win/windowmanager.h"

namespace hostce {

namespace {

using namespace look;

// Sizes are in unscaled pixels and are multiplied by the screen's scale wherever they are used.
constexpr int kTitleHeight = 28;
constexpr int kRowHeight = 36;
constexpr int kMargin = 8;
constexpr int kBarHeight = 40;
constexpr int kButtonWidth = 90;

// kOpen keeps the modal loop running. kGone means the contact vanished while the screen was open.
enum Answer { kOpen, kDone, kCancel, kGone };

struct Screen {
    ContactStore* store = nullptr;
    const ContactScreenRequest* request = nullptr;
    int scale = 1;
    // This is an index into Buttons, or -1 while no button is held.
    int pressed = -1;  // 0 done, 1 cancel
    Answer answer = kOpen;
};

bool Edit(const Screen& s) { return s.request->screen == "edit"; }

void Button(Painter& paint, const RECT& r, const char16_t* label, bool pressed, int scale) {
    paint.Rounded(r, 6 * scale, pressed ? kPressedFace : kWhite, kButtonEdge, scale);
    paint.Text(r, label, kPhoneInk, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

RECT ClientOf(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client;
}

// Done, then Cancel in the editor.
std::vector<RECT> Buttons(const Screen& s, HWND window) {
    RECT client = ClientOf(window);
    ContactScreenLayout layout = LayoutContactScreen(client.right, client.bottom, s.scale, Edit(s));
    if (!Edit(s)) return {layout.done};
    return {layout.done, layout.cancel};
}

void Paint(Screen& s, HWND window) {
    RECT client = ClientOf(window);
    const int k = s.scale;
    ContactScreenLayout layout = LayoutContactScreen(client.right, client.bottom, k, Edit(s));
    Painter paint(window);
    paint.Fill(client, kWhite);

    paint.Fill(layout.title, kPhoneBand);
    paint.UseFont(13 * k, true);
    RECT title{layout.title.left + kMargin * k, layout.title.top, layout.title.right - kMargin * k,
               layout.title.bottom};
    std::u16string caption = ContactScreenTitle(*s.request);
    paint.Text(title, caption.c_str(), kPhoneBandInk,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

    // The bar is centred on the Done button. At scale 1 the button is 28 high with its top at
    // height-34, so the bar starts at height-40 and is exactly kBarHeight tall.
    RECT bar{0, layout.done.top - (kBarHeight * k - (layout.done.bottom - layout.done.top)) / 2, client.right,
             client.bottom};
    RECT row = layout.firstRow;
    // Rows are read from the store on every paint, so an invalidate after a store change shows the
    // contact as it is now.
    for (const ContactScreenRow& r : ContactScreenRows(*s.store, s.request->oid)) {
        if (row.bottom > bar.top) break;  // what does not fit above the buttons is not shown
        paint.UseFont(10 * k, false);
        // The label sits in a small font near the top of the row, the value in a larger one below
        // it, and a one-scaled-pixel rule runs along the bottom.
        paint.Text(RECT{row.left, row.top + 2 * k, row.right, row.top + 14 * k}, r.label.c_str(), kLabelInk,
                   DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        paint.UseFont(13 * k, false);
        paint.Text(RECT{row.left, row.top + 14 * k, row.right, row.bottom - k}, r.text.c_str(), kPhoneInk,
                   DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        paint.Fill(RECT{row.left, row.bottom - k, row.right, row.bottom}, kFieldRule);
        row.top += layout.rowHeight;
        row.bottom += layout.rowHeight;
    }

    paint.Fill(bar, kButtonFace);
    paint.UseFont(13 * k, true);
    Button(paint, layout.done, u"Done", s.pressed == 0, k);
    if (Edit(s)) Button(paint, layout.cancel, u"Cancel", s.pressed == 1, k);
}

LRESULT CALLBACK ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The Screen pointer is attached only after the window is created, so messages that arrive
    // before then go straight to DefWindowProcW.
    auto* s = reinterpret_cast<Screen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            Paint(*s, window);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            // A non-negative result is the index of the chosen button in Buttons' order.
            if (int chosen = PenOnButtons(window, message, lParam, Buttons(*s, window), s->pressed); chosen >= 0)
                s->answer = chosen == 0 ? kDone : kCancel;
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) s->answer = kDone;
            // Escape and closing the window cancel in the editor but mean Done in the view. This
            // matters because a cancelled new contact is deleted.
            if (wParam == VK_ESCAPE) s->answer = Edit(*s) ? kCancel : kDone;
            return 0;
        case WM_CLOSE:
            s->answer = Edit(*s) ? kCancel : kDone;
            // WM_CLOSE is not passed to DefWindowProcW, so the window is not destroyed here; it is
            // ended after the modal loop.
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::u16string TextOf(ContactStore& store, CEOID oid, CEPROPID id) {
    std::optional<PropValue> value;
    // A failed read and an unset value both give an empty string.
    if (!store.Get(oid, id, value) || !value) return u"";
    return value->text;
}

}  // namespace

// For example, width 240, height 300, scale 1: buttons are 28 high with top 266. The editor's Done
// is {8,266,98,294} and Cancel {142,266,232,294}; the view's Done is centred at {75,266,165,294}.
// The first row is {8,32,232,68}.
ContactScreenLayout LayoutContactScreen(int width, int height, int scale, bool edit) {
    const int k = scale;
    ContactScreenLayout layout{};
    layout.title = RECT{0, 0, width, kTitleHeight * k};
    layout.rowHeight = kRowHeight * k;
    layout.firstRow = RECT{kMargin * k, (kTitleHeight + 4) * k, width - kMargin * k, (kTitleHeight + 4) * k + kRowHeight * k};
    int buttonHeight = (kBarHeight - 12) * k;
    int top = height - (kBarHeight * k + buttonHeight) / 2;
    if (edit) {
        layout.done = RECT{kMargin * k, top, kMargin * k + kButtonWidth * k, top + buttonHeight};
        layout.cancel = RECT{width - kMargin * k - kButtonWidth * k, top, width - kMargin * k, top + buttonHeight};
    } else {
        layout.done = RECT{(width - kButtonWidth * k) / 2, top, (width + kButtonWidth * k) / 2, top + buttonHeight};
    }
    return layout;
}

std::u16string ContactScreenTitle(const ContactScreenRequest& request) {
    if (request.screen != "edit") return u"Contact";
    return request.isNew ? u"New Contact" : u"Edit Contact";
}

std::vector<ContactScreenRow> ContactScreenRows(ContactStore& store, CEOID oid) {
    std::vector<ContactScreenRow> rows;
    std::u16string name;
    // Empty parts are skipped and the rest joined by single spaces, so "Ann", "", "Lee" gives "Ann
    // Lee". The Name row is added even when it comes out empty.
    for (CEPROPID id : {kFirstName, kMiddleName, kLastName}) {
        std::u16string part = TextOf(store, oid, id);
        if (part.empty()) continue;
        if (!name.empty()) name += u' ';
        name += part;
    }
    rows.push_back({u"Name", name});
    // The table's order is the order the rows appear on screen.
    static const std::pair<CEPROPID, const char16_t*> kFields[] = {
        {kMobilePhone, u"Mobile"},   {kHomePhone, u"Home"},      {kHome2Phone, u"Home 2"}, {kHomeFax, u"Home fax"},
        {kBusinessPhone, u"Work"},   {kBusiness2Phone, u"Work 2"}, {kBusinessFax, u"Work fax"},
        {kPager, u"Pager"},          {kCarPhone, u"Car"},        {kEmail1, u"E-mail"},     {kEmail2, u"E-mail 2"},
        {kEmail3, u"E-mail 3"},
    };
    for (const auto& [id, label] : kFields) {
        std::u16string text = TextOf(store, oid, id);
        if (!text.empty()) rows.push_back({label, text});
    }
    return rows;
}

void RunContactScreen(ContactStore& store, const ContactScreenRequest& request) {
    // Nothing is shown when the class cannot be registered or the contact is no longer in the
    // store.
    if (!RegisterLookClass(kContactScreenClass, ScreenProc) || !store.Exists(request.oid)) return;
    Screen screen;
    screen.store = &store;
    screen.request = &request;
    screen.scale = MessageBoxScale();
    // The owner counts only if the window manager knows it; its top-level window is the one
    // disabled while the screen is up.
    HWND ownerTop = request.owner && Wm().Find(request.owner) ? TopLevelOf(request.owner) : nullptr;
    // Below the task bar, over the rest of the screen.
    int top = GetSystemMetrics(SM_CYCAPTION);
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN) - top;
    std::u16string title = ContactScreenTitle(request);
    HWND window = CreateWindowExW(0, kContactScreenClass, title.c_str(), WS_POPUP, 0, top, width, height, ownerTop,
                                  nullptr, nullptr, nullptr);
    if (!window) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&screen));
    // EnableWindow returns nonzero when the window was already disabled, so the owner's earlier
    // state can be restored at the end.
    bool ownerWasDisabled = ownerTop && EnableWindow(ownerTop, FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);

    // The store's change counter is compared on each pass of the loop to notice edits made
    // elsewhere.
    int64_t seen = store.LastChangeSeq();
    RunModalLoop([&] {
        // The loop keeps serving messages while this returns true, and stops once an answer is set
        // or the window no longer exists.
        if (screen.answer != kOpen || !Wm().Find(window)) return false;
        // The contact changed somewhere: shown again as it is now, or gone.
        if (int64_t last = store.LastChangeSeq(); last != seen) {
            seen = last;
            if (!store.Exists(request.oid)) {
                screen.answer = kGone;
                return false;
            }
            InvalidateRect(window, nullptr, FALSE);
        }
        return true;
    });
    // Only Cancel on a new contact deletes it; Done and kGone leave the store as it is.
    if (screen.answer == kCancel && request.isNew) store.Delete(request.oid);
    EndModalWindow(window, ownerTop, ownerWasDisabled);
}

}  // namespace hostce
