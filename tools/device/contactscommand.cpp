// The contacts command over the phone's contacts object model.
#include "contactscommand.h"

#include <hostce/deviceadmin.h>
#include <hostce/file.h>
#include <hostce/imaging.h>
#include <hostce/kernel.h>
#include <hostce/pimstore.h>
#include <hostce/poom.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "commandtable.h"
#include "pimdata/contactpicture.h"

namespace {

using Getter = HRESULT (STDMETHODCALLTYPE IContact::*)(BSTR*);
using Putter = HRESULT (STDMETHODCALLTYPE IContact::*)(BSTR);

// One plain-text contact property: the name used in FIELD=TEXT and in the list output, plus the
// IContact getter and setter reached through member pointers.
struct TextField {
    const char* name;
    Getter get;
    Putter put;
};

// HOSTCE_CONTACT_TEXT_FIELDS calls FIELD once per text property. This expansion turns each call
// into a row holding the short name and that property's get_ and put_ methods.
#define FIELD(Name, Prop, shortName) {shortName, &IContact::get_##Name, &IContact::put_##Name},
// Apply, PrintContact and KnownFields all walk this array, so a field added to the macro list
// becomes settable, printed and named in errors together.
const TextField kFields[] = {HOSTCE_CONTACT_TEXT_FIELDS(FIELD)};
#undef FIELD

// Lets std::unique_ptr hold COM objects: the deleter calls Release instead of delete, and skips a
// null pointer.
struct Releaser {
    void operator()(IUnknown* object) const {
        if (object) object->Release();
    }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

// A logged-on application object of this program.
class Store {
public:
    // Creates the application object, logs on, then goes from the default contacts folder to its
    // items, and from there to the IPOlItems view that List and Add use. Each failure returns
    // false, but only the first two print a message. The folder and item collection are released
    // when Open returns; list keeps its own reference.
    bool Open(std::ostream& err) {
        IPOutlookApp2* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                    reinterpret_cast<void**>(&made)))) {
            err << "vesk-device: the contacts store is not available\n";
            return false;
        }
        // Owned from here on, so every later return releases it, and the destructor calls Logoff
        // whenever app is set.
        app.reset(made);
        if (FAILED(app->Logon(0))) {
            err << "vesk-device: cannot open the contacts store\n";
            return false;
        }
        IFolder* folder = nullptr;
        IPOutlookItemCollection* items = nullptr;
        if (FAILED(app->GetDefaultFolder(olFolderContacts, &folder))) return false;
        Ref<IFolder> keepFolder(folder);
        if (FAILED(folder->get_Items(&items))) return false;
        Ref<IPOutlookItemCollection> keepItems(items);
        IPOlItems* second = nullptr;
        if (FAILED(items->QueryInterface(IID_IPOlItems, reinterpret_cast<void**>(&second)))) return false;
        list.reset(second);
        return true;
    }
    // The body runs before the members are destroyed, so Logoff happens while list and app are
    // still held. Members then go in reverse order: list is released before app.
    ~Store() {
        if (app) app->Logoff();
    }

    Ref<IPOutlookApp2> app;
    Ref<IPOlItems> list;
};

// Decimal, as list and add print it, or 0x-hexadecimal; a leading 0 is refused, never read as octal.
bool ParseOid(const std::string& text, LONG& oid) {
    // Hex only when something follows "0x". "0x" alone stays decimal text and is refused for its
    // leading 0.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    // At most 10 digits, so parsed cannot overflow a long long in either base. "123" gives 123 and
    // "0x1F" gives 31. "0123" and "0" are refused. "0x0001" passes, because the leading-zero rule
    // applies to decimal only.
    if (digits.empty() || digits.size() > 10 || (!hex && digits[0] == '0')) return false;
    long long parsed = 0;
    for (char c : digits) {
        // A sign, a blank or a letter beyond f gives -1 and refuses the whole text. Hex letters
        // count in either case.
        int digit = c >= '0' && c <= '9' ? c - '0'
                    : hex && std::isxdigit(static_cast<unsigned char>(c))
                        ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                        : -1;
        if (digit < 0) return false;
        parsed = parsed * (hex ? 16 : 10) + digit;
    }
    // Keeps the OID within 2 to 0x7FFFFFFF. "1" is refused, and so is "0x80000000", which would
    // not fit a positive LONG.
    if (parsed <= 1 || parsed > 0x7FFFFFFF) return false;
    oid = LONG(parsed);
    return true;
}

// The years a contact's date may have: the store takes dates from the year 100, and reads its
// dates from 4500 on as "no date".
constexpr int kFirstYear = 100;
constexpr int kLastYear = 4499;

enum class DateRead { Ok, Bad, OutOfRange };

// YYYY-MM-DD as an automation date; the empty text clears the date.
DateRead ParseDate(const std::string& text, DATE& date) {
    // date is 0 on every failing path, and 0 is also what the empty text stores, which clears the
    // date.
    date = 0;
    if (text.empty()) return DateRead::Ok;
    long parts[3] = {};
    size_t at = 0;
    // Three runs of digits: the first two must be followed by '-', and the last must end the text.
    // "2001-2-3" passes; "2001-02" and "2001-02-03x" are Bad.
    for (int i = 0; i < 3; ++i) {
        size_t start = at;
        // At most 9 digits per part keeps parts[i] inside a long. A tenth digit stops the loop on
        // a digit, which is neither '-' nor the end, so the text is Bad.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) {
            parts[i] = parts[i] * 10 + (text[at] - '0');
            ++at;
        }
        if (at == start || (i < 2 ? at >= text.size() || text[at] != '-' : at != text.size())) return DateRead::Bad;
        if (i < 2) ++at;
    }
    // The year is checked before the WORD cast. Month and day get no range check here;
    // SystemTimeToVariantTime decides on them.
    if (parts[0] < kFirstYear || parts[0] > kLastYear) return DateRead::OutOfRange;
    SYSTEMTIME when{};
    when.wYear = WORD(parts[0]);
    // A month above 12 or a day above 31 becomes 0 rather than being cut to 16 bits, where month
    // 65537 would turn into 1.
    when.wMonth = WORD(parts[1] > 12 ? 0 : parts[1]);
    when.wDay = WORD(parts[2] > 31 ? 0 : parts[2]);
    return SystemTimeToVariantTime(&when, &date) ? DateRead::Ok : DateRead::Bad;
}

// The names of every field, for the message that refuses another.
std::string KnownFields() {
    std::string names;
    for (const auto& field : kFields) names += std::string(field.name) + ", ";
    // The three fields outside kFields, which Apply handles by name, close the list.
    return names + "ringtone, birthday, anniversary";
}

std::string DateText(DATE date) {
    SYSTEMTIME when{};
    // 0 is the store's "no date", and a year past kLastYear reads the same way. Both give "", so
    // PrintContact leaves the field out. Otherwise the result looks like "2001-02-03".
    if (date == 0 || !VariantTimeToSystemTime(date, &when) || when.wYear > kLastYear) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(when.wYear), unsigned(when.wMonth),
                  unsigned(when.wDay));
    return text;
}

// Writes FIELD=TEXT assignments into the contact (not saved yet).
bool Apply(IContact* contact, const std::vector<std::string>& assignments, std::ostream& err) {
    // The ringtone is written as a raw property through IItem::SetProps, so the contact is asked
    // for IItem once, before the loop.
    Ref<IItem> item;
    {
        IItem* raw = nullptr;
        if (FAILED(contact->QueryInterface(IID_IItem, reinterpret_cast<void**>(&raw)))) return false;
        item.reset(raw);
    }
    // Assignments are applied in order. The first bad one returns false with the earlier ones
    // already put on the unsaved contact, and the callers then skip Save. A field named twice
    // keeps its last TEXT.
    for (const std::string& assignment : assignments) {
        // Splits at the first '=', so TEXT may contain '=': "notes=a=b" sets notes to "a=b".
        size_t eq = assignment.find('=');
        if (eq == std::string::npos) {
            err << "vesk-device: expected FIELD=TEXT, got '" << assignment << "'\n";
            return false;
        }
        std::string name = assignment.substr(0, eq);
        std::u16string text = hostce::admin::FromUtf8(assignment.substr(eq + 1));
        // E_INVALIDARG survives only for names no branch handles, and those are reported as
        // unknown before hr is read.
        HRESULT hr = E_INVALIDARG;
        bool known = false;
        for (const auto& field : kFields) {
            if (name != field.name) continue;
            known = true;
            // Each TEXT reaches the setter as a fresh BSTR, freed right after the call. An empty
            // TEXT goes in as an empty string.
            BSTR value = SysAllocString(text.c_str());
            hr = (contact->*field.put)(value);
            SysFreeString(value);
        }
        if (name == "ringtone") {
            known = true;
            CEPROPVAL value{};
            value.propid = PIMPR_RINGTONE;
            // An empty TEXT passes a null string rather than an empty one.
            value.val.lpwstr = text.empty() ? nullptr : text.data();
            hr = item->SetProps(0, 1, &value);
        } else if (name == "birthday" || name == "anniversary") {
            known = true;
            DATE date = 0;
            // The date is parsed from the UTF-8 text; this local shadows the UTF-16 text above.
            std::string text = assignment.substr(eq + 1);
            DateRead read = ParseDate(text, date);
            if (read == DateRead::Bad) {
                err << "vesk-device: bad date '" << text << "' (YYYY-MM-DD)\n";
                return false;
            }
            if (read == DateRead::OutOfRange) {
                err << "vesk-device: " << name << " '" << text << "' is outside the years the store keeps ("
                    << kFirstYear << " to " << kLastYear << ")\n";
                return false;
            }
            hr = name == "birthday" ? contact->put_Birthday(date) : contact->put_Anniversary(date);
        }
        if (!known) {
            err << "vesk-device: unknown field '" << name << "' (the fields: " << KnownFields() << ")\n";
            return false;
        }
        if (FAILED(hr)) {
            err << "vesk-device: cannot set " << name << " (0x" << std::hex << hr << std::dec << ")\n";
            return false;
        }
    }
    return true;
}

// One line: position, OID, then every field that is set, its control characters escaped.
void PrintContact(int position, IItem* item, std::ostream& out) {
    LONG oid = 0;
    // If get_Oid fails, oid stays 0 and is printed as such.
    item->get_Oid(&oid);
    // A line looks like: 3 oid=40 first="Ann" mobile="+1 555" birthday=2001-02-03
    // picture=2048bytes.
    out << position << " oid=" << oid;
    IContact* raw = nullptr;
    if (SUCCEEDED(item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&raw)))) {
        Ref<IContact> contact(raw);
        for (const auto& field : kFields) {
            BSTR value = nullptr;
            // Unset and empty fields are skipped, so a contact with only a first name prints just
            // that.
            if (SUCCEEDED((contact.get()->*field.get)(&value)) && value && value[0]) {
                out << " " << field.name << "=\"" << hostce::admin::TerminalText(value) << "\"";
            }
            SysFreeString(value);
        }
        DATE date = 0;
        if (SUCCEEDED(contact->get_Birthday(&date)) && !DateText(date).empty()) out << " birthday=" << DateText(date);
        if (SUCCEEDED(contact->get_Anniversary(&date)) && !DateText(date).empty())
            out << " anniversary=" << DateText(date);
    }
    CEPROPID id = PIMPR_RINGTONE;
    CEPROPVAL* values = nullptr;
    ULONG size = 0;
    HANDLE heap = GetProcessHeap();
    // CEDB_ALLOWREALLOC lets GetProps allocate the buffer on the given heap, which is why it is
    // freed with HeapFree below. A ringtone flagged as not found prints nothing.
    if (SUCCEEDED(item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &values, &size, heap)) && values &&
        !(values->wFlags & CEDB_PROPNOTFOUND) && values->val.lpwstr)
        out << " ringtone=\"" << hostce::admin::TerminalText(values->val.lpwstr) << "\"";
    if (values) HeapFree(heap, 0, values);
    IStream* stream = nullptr;
    // The picture's size is where a seek to the stream's end lands. A zero-length picture prints
    // nothing.
    if (SUCCEEDED(item->OpenProperty(PIMPR_PICTURE, GENERIC_READ, &stream)) && stream) {
        LARGE_INTEGER zero{};
        ULARGE_INTEGER end{};
        if (SUCCEEDED(stream->Seek(zero, STREAM_SEEK_END, &end)) && end.QuadPart > 0)
            out << " picture=" << end.QuadPart << "bytes";
        stream->Release();
    }
    out << "\n";
}

// The OID goes in as ULONG; ParseOid's range keeps it positive. A failed lookup is reported here,
// so callers only return 1.
Ref<IItem> Find(Store& store, LONG oid, std::ostream& err) {
    IItem* item = nullptr;
    if (FAILED(store.app->GetItemFromOidEx(ULONG(oid), 0, &item))) {
        err << "vesk-device: no contact with OID " << oid << "\n";
        return nullptr;
    }
    return Ref<IItem>(item);
}

// Positions are 1-based, as GetItemByIndex takes them. An item that cannot be fetched is skipped,
// but its number stays used, so a printed position matches the store's index. If get_Count fails,
// count stays 0 and "(no contacts)" is printed.
int List(Store& store, std::ostream& out) {
    int count = 0;
    store.list->get_Count(&count);
    if (count == 0) out << "(no contacts)\n";
    for (int i = 1; i <= count; ++i) {
        IItem* item = nullptr;
        if (FAILED(store.list->GetItemByIndex(i, &item))) continue;
        PrintContact(i, item, out);
        item->Release();
    }
    return 0;
}

// The new item arrives as IDispatch and is asked for IContact. With no assignments an empty
// contact is saved. The OID is read after Save and printed alone on its line, ready for set,
// delete or picture.
int Add(Store& store, const std::vector<std::string>& assignments, std::ostream& out, std::ostream& err) {
    IDispatch* made = nullptr;
    if (FAILED(store.list->Add(&made))) return 1;
    Ref<IDispatch> keep(made);
    IContact* raw = nullptr;
    if (FAILED(made->QueryInterface(IID_IContact, reinterpret_cast<void**>(&raw)))) return 1;
    Ref<IContact> contact(raw);
    if (!Apply(contact.get(), assignments, err)) return 1;
    if (FAILED(contact->Save())) {
        err << "vesk-device: the contact could not be saved\n";
        return 1;
    }
    LONG oid = 0;
    contact->get_Oid(&oid);
    out << oid << "\n";
    return 0;
}

// The same steps as Add, applied to an existing item found by OID. Nothing is printed on success.
int Set(Store& store, LONG oid, const std::vector<std::string>& assignments, std::ostream& err) {
    Ref<IItem> item = Find(store, oid, err);
    if (!item) return 1;
    IContact* raw = nullptr;
    if (FAILED(item->QueryInterface(IID_IContact, reinterpret_cast<void**>(&raw)))) return 1;
    Ref<IContact> contact(raw);
    if (!Apply(contact.get(), assignments, err)) return 1;
    if (FAILED(contact->Save())) {
        err << "vesk-device: the contact could not be saved\n";
        return 1;
    }
    return 0;
}

// The bytes of a picture file: a regular file no larger than a contact's picture may be (a
// folder, a device such as /dev/zero or a pipe is refused before anything is read).
bool ReadPicture(const std::string& file, std::string& bytes, std::ostream& err) {
    // O_NONBLOCK stops open from waiting on a pipe with no writer, so that fstat can refuse the
    // pipe instead.
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        err << "vesk-device: cannot read '" << file << "': " << std::strerror(errno) << "\n";
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        err << "vesk-device: '" << file << "' is not a regular file\n";
    } else if (uint64_t(st.st_size) > kPictureMaxFileBytes) {
        err << "vesk-device: '" << file << "' is larger than a contact's picture may be (" << kPictureMaxFileBytes
            << " bytes)\n";
        ok = false;
    }
    // Read no more than the cap allows, should the file grow meanwhile.
    for (char buffer[65536]; ok;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried. A read of 0 is the end of the file and ends
        // the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err << "vesk-device: cannot read '" << file << "': " << std::strerror(errno) << "\n";
            ok = false;
        }
        if (n <= 0) break;
        bytes.append(buffer, size_t(n));
        // Once the total passes the cap the loop stops, so at most one buffer of 65536 bytes
        // beyond kPictureMaxFileBytes is ever held.
        if (bytes.size() > kPictureMaxFileBytes) {
            err << "vesk-device: '" << file << "' is larger than a contact's picture may be (" << kPictureMaxFileBytes
                << " bytes)\n";
            ok = false;
        }
    }
    // Reached on every path once open has succeeded, ok or not.
    close(fd);
    return ok;
}

// Only what the phone can show is stored: bytes the imaging factory decodes as a picture.
bool DecodesAsPicture(const std::string& bytes) {
    if (bytes.empty()) return false;
    IImagingFactory* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                reinterpret_cast<void**>(&made))) ||
        !made)
        return false;
    Ref<IImagingFactory> factory(made);
    IImage* image = nullptr;
    // BufferDisposalFlagNone leaves the bytes with the caller; the image is released before bytes
    // goes away.
    if (FAILED(factory->CreateImageFromBuffer(bytes.data(), UINT(bytes.size()), BufferDisposalFlagNone, &image)) ||
        !image)
        return false;
    Ref<IImage> decoded(image);
    ImageInfo info{};
    // Decoding counts only when the image reports a nonzero width and height.
    return SUCCEEDED(decoded->GetImageInfo(&info)) && info.Width > 0 && info.Height > 0;
}

int Picture(Store& store, LONG oid, const std::string& file, std::ostream& err) {
    // The contact is looked up before the file is read, so an unknown OID is reported first.
    Ref<IItem> item = Find(store, oid, err);
    if (!item) return 1;
    std::string bytes;
    // With --clear, bytes stays empty and both file checks are skipped, so the steps below store a
    // zero-length picture.
    if (file != "--clear" && !ReadPicture(file, bytes, err)) return 1;
    if (file != "--clear" && !DecodesAsPicture(bytes)) {
        err << "vesk-device: '" << file << "' is not a picture (a PNG or JPEG file that decodes)\n";
        return 1;
    }
    IStream* raw = nullptr;
    if (FAILED(item->OpenProperty(PIMPR_PICTURE, GENERIC_READ | GENERIC_WRITE, &raw)) || !raw) return 1;
    Ref<IStream> stream(raw);
    ULARGE_INTEGER size{};
    size.QuadPart = bytes.size();
    ULONG written = 0;
    // SetSize comes first, so a shorter picture leaves no tail of the old one, and --clear
    // truncates to 0. A short write becomes STG_E_MEDIUMFULL so it is reported. The stream is
    // committed before the item is saved.
    HRESULT hr = stream->SetSize(size);
    if (SUCCEEDED(hr)) hr = stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    if (SUCCEEDED(hr) && written != bytes.size()) hr = STG_E_MEDIUMFULL;
    if (SUCCEEDED(hr)) hr = stream->Commit(STGC_DEFAULT);
    if (SUCCEEDED(hr)) hr = item->Save();
    if (FAILED(hr)) {
        err << "vesk-device: the picture could not be stored (0x" << std::hex << hr << std::dec << ")\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunContactsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto bad = [&](const std::string& why) { return BadUsage(err, why); };
    // Every argument check runs before the store is opened, so bad usage exits 2 without touching
    // the store.
    if (args.empty()) return bad("contacts takes list, add, set, delete or picture");
    const std::string& verb = args[0];
    LONG oid = 0;
    // set, delete and picture take their OID in args[1].
    bool needsOid = verb == "set" || verb == "delete" || verb == "picture";
    if (verb != "list" && verb != "add" && !needsOid)
        return bad("'" + verb + "' is not one of list, add, set, delete and picture");
    if (verb == "list" && args.size() != 1) return bad("contacts list takes no arguments");
    if (verb == "delete" && args.size() != 2) return bad("contacts delete takes one OID");
    if (verb == "picture" && args.size() != 3) return bad("contacts picture takes an OID and a FILE or --clear");
    // set needs at least one assignment. add takes any number, including none.
    if (verb == "set" && args.size() < 3) return bad("contacts set takes an OID and FIELD=TEXT...");
    // A bad OID is reported here directly rather than through BadUsage, with the same exit code 2.
    if (needsOid && !ParseOid(args[1], oid)) {
        err << "vesk-device: bad OID '" << args[1] << "'\n";
        return 2;
    }
    Store store;
    if (!store.Open(err)) return 1;
    if (verb == "list") return List(store, out);
    if (verb == "add") return Add(store, {args.begin() + 1, args.end()}, out, err);
    if (verb == "set") return Set(store, oid, {args.begin() + 2, args.end()}, err);
    if (verb == "picture") return Picture(store, oid, args[2], err);
    // Only delete reaches this point; the verb checks above leave no other.
    Ref<IItem> item = Find(store, oid, err);
    if (!item) return 1;
    if (FAILED(item->Delete())) {
        err << "vesk-device: the contact could not be deleted\n";
        return 1;
    }
    return 0;
}
