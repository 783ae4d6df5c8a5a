// The contacts store's lookups on a full phone: matching a caller's number and the position of an
// OID among 5,000 contacts, what every incoming call and every list refresh pays.
#include <benchmark/benchmark.h>
#include <hostce/pimstore.h>
#include <tempdevice.h>
#include <memory>
#include <string>

namespace {

// Contact count, used both by the fill loop and to pick the middle contact (5000 / 2 = 2500).
constexpr int kContacts = 5000;

// One device with 5,000 contacts, each with a name and two numbers, shared by the benchmarks.
struct FullPhone {
    // Declared first, so the temporary device exists before the constructor body starts using the
    // contacts store, and it is destroyed after the other members.
    hostce::test::TempDevice device;
    IPOutlookApp2* app = nullptr;
    IPOutlookItemCollection* items = nullptr;
    // OID of contact 2500, set during the fill and looked up by the index benchmark.
    LONG middleOid = 0;

    // Logs on, takes the contacts folder's item collection (the folder itself is released once its
    // items are held), then adds and saves each contact in turn.
    FullPhone() {
        CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                         reinterpret_cast<void**>(&app));
        app->Logon(0);
        IFolder* folder = nullptr;
        app->GetDefaultFolder(olFolderContacts, &folder);
        folder->get_Items(&items);
        folder->Release();
        for (int i = 0; i < kContacts; ++i) {
            IDispatch* made = nullptr;
            IContact* contact = nullptr;
            items->Add(&made);
            made->QueryInterface(IID_IContact, reinterpret_cast<void**>(&contact));
            // For i = 2500 this gives "Name2500", "+1 (425) 5502500" (Digits(2500, 5) is "02500")
            // and "206.555.2500".
            std::u16string name = u"Name" + Digits(i, 4), mobile = u"+1 (425) 55" + Digits(i, 5),
                           home = u"206.555." + Digits(i, 4);
            Put(contact, &IContact::put_LastName, name);
            Put(contact, &IContact::put_MobileTelephoneNumber, mobile);
            Put(contact, &IContact::put_HomeTelephoneNumber, home);
            contact->Save();
            if (i == kContacts / 2) contact->get_Oid(&middleOid);
            contact->Release();
            made->Release();
        }
    }

    // Fills the text from its last character backwards, one decimal digit per position, so
    // Digits(7, 4) is "0007" and Digits(12345, 4) keeps only "2345".
    static std::u16string Digits(int value, int width) {
        std::u16string text(size_t(width), u'0');
        for (int i = width - 1; i >= 0; --i, value /= 10) text[size_t(i)] = char16_t(u'0' + value % 10);
        return text;
    }

    // Wraps the text in a BSTR for the setter and frees it once the call returns.
    static void Put(IContact* contact, HRESULT (IContact::*put)(BSTR), const std::u16string& text) {
        BSTR value = SysAllocString(text.c_str());
        (contact->*put)(value);
        SysFreeString(value);
    }
};

FullPhone& Phone() {
    // Shared by the benchmarks and destroyed at exit, which removes its temporary device.
    static FullPhone phone;
    return phone;
}

void PimMatchNumberOf5000(benchmark::State& state) {
    FullPhone& phone = Phone();
    // The digits of contact 2500's mobile number "+1 (425) 5502500" without its country code and
    // punctuation.
    std::u16string caller = u"4255502500";
    for (auto _ : state) {
        IItem* item = nullptr;
        FindMatchingContact(phone.app, caller.c_str(), FMCF_FINDFILEAS, &item, nullptr);
        // Released only when a contact was returned.
        if (item) item->Release();
        benchmark::DoNotOptimize(item);
    }
}
BENCHMARK(PimMatchNumberOf5000);

void PimMatchUnknownNumberOf5000(benchmark::State& state) {
    FullPhone& phone = Phone();
    for (auto _ : state) {
        IItem* item = nullptr;
        // A number that none of the 5,000 contacts carries, so each iteration times a search that
        // finds nothing.
        FindMatchingContact(phone.app, u"+44 20 7946 0000", FMCF_FINDFILEAS, &item, nullptr);
        benchmark::DoNotOptimize(item);
    }
}
BENCHMARK(PimMatchUnknownNumberOf5000);

void PimIndexOfOidOf5000(benchmark::State& state) {
    FullPhone& phone = Phone();
    for (auto _ : state) {
        DWORD index = 0;
        // Contact 2500's OID, from the middle of the collection.
        GetItemIndexFromOid(phone.items, CEOID(phone.middleOid), &index);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(PimIndexOfOidOf5000);

}  // namespace

BENCHMARK_MAIN();
