// The phone's own contact view and editor as a window of the calling program: the contact's name,
// numbers and e-mail addresses under a title band, read from the store whenever the store changes
// (another program, or `vesk device contacts set`, may edit the contact meanwhile), with Done, and
// Cancel in the editor. The call serves the program's other windows while it waits, as the drawn
// message box does, and returns when the person closes the screen; Cancel on a new contact deletes
// it, and a contact deleted meanwhile closes the screen.
#pragma once

#include <hostce/poom.h>
#include <hostce/win.h>

#include <string>
#include <vector>

namespace hostce {

class ContactStore;
struct ContactScreenRequest;

inline constexpr char16_t kContactScreenClass[] = u"PhoneContactScreen";

// Where the screen's parts lie in its own coordinates, for a screen of the size below the task bar.
struct ContactScreenLayout {
    RECT title;
    RECT firstRow;  // each further row lies one row height lower
    int rowHeight;
    RECT done, cancel;  // the editor's two buttons; the view has only done, across the bottom
};
ContactScreenLayout LayoutContactScreen(int width, int height, int scale, bool edit);

// The screen's title: "Contact", "Edit Contact" or "New Contact".
std::u16string ContactScreenTitle(const ContactScreenRequest& request);

// The rows the screen shows for the contact: its name, then each number and e-mail address that is
// set, with its label.
struct ContactScreenRow {
    std::u16string label, text;
};
std::vector<ContactScreenRow> ContactScreenRows(ContactStore& store, CEOID oid);

void RunContactScreen(ContactStore& store, const ContactScreenRequest& request);

}  // namespace hostce
