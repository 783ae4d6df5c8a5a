// The contacts session on a full phone: finding the contact of a caller's number and the position
// of an OID among 5,000 contacts, as every incoming call and every list refresh does, and one
// contact's record and picture for the card.
#include <benchmark/benchmark.h>
#include <hostce/file.h>
#include <tempdevice.h>
#include <testcontacts.h>
#include <testpictures.h>
#include <memory>
#include <string>

#include "framework/qorsurface.h"
#include "pimdata/poomsession.h"

namespace {

constexpr int kContacts = 5000;

std::u16string Digits(int value, int width) {
    std::u16string text(size_t(width), u'0');
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10) text[size_t(i)] = char16_t(u'0' + value % 10);
    return text;
}

// One device with 5,000 contacts (a name and two numbers each, one with a picture), shared by the
// benchmarks.
struct FullPhone {
    hostce::test::TempDevice device;
    CPoomSession* session = nullptr;
    LONG middleOid = 0;
    LONG lastOid = 0;

    FullPhone() {
        session = new CPoomSession(nullptr);
        IPOutlookApp2* app = session->Application();
        for (int i = 0; i < kContacts; ++i) {
            std::u16string first = u"First" + Digits(i, 4), last = u"Name" + Digits(i, 4),
                           mobile = u"+1 (425) 55" + Digits(i, 5), home = u"206.555." + Digits(i, 4);
            LONG oid = hostce::test::SaveContact(app, {{&IContact::put_FirstName, first.c_str()},
                                                       {&IContact::put_LastName, last.c_str()},
                                                       {&IContact::put_MobileTelephoneNumber, mobile.c_str()},
                                                       {&IContact::put_HomeTelephoneNumber, home.c_str()}});
            if (i == kContacts / 2) middleOid = oid;
            lastOid = oid;
        }
        hostce::test::WritePhoneFile(u"\\face.jpg",
                                     hostce::test::JpegBytes(640, 480, [](int x, int y) { return RGB(x, y, x ^ y); }));
        session->SetPictureFromFile(middleOid, u"\\face.jpg");
    }
    ~FullPhone() { CPoomSession::Shutdown(); }
};

FullPhone& Phone() {
    // Shared by the benchmarks and destroyed at exit, which removes its temporary device.
    static FullPhone phone;
    return phone;
}

void BM_FindByNumberAmong5000(benchmark::State& state) {
    auto& phone = Phone();
    // The last contact's mobile number, written the way the network gives it.
    std::u16string number = u"+1425550" + Digits(kContacts - 1, 4);
    for (auto _ : state) benchmark::DoNotOptimize(phone.session->FindByNumber(number.c_str()));
}
BENCHMARK(BM_FindByNumberAmong5000)->Unit(benchmark::kMicrosecond);

void BM_FindUnknownNumberAmong5000(benchmark::State& state) {
    auto& phone = Phone();
    for (auto _ : state) benchmark::DoNotOptimize(phone.session->FindByNumber(u"+44 20 7946 0958"));
}
BENCHMARK(BM_FindUnknownNumberAmong5000)->Unit(benchmark::kMicrosecond);

void BM_IndexOfOidAmong5000(benchmark::State& state) {
    auto& phone = Phone();
    for (auto _ : state) benchmark::DoNotOptimize(phone.session->IndexOfOid(phone.lastOid));
}
BENCHMARK(BM_IndexOfOidAmong5000)->Unit(benchmark::kMicrosecond);

void BM_FillRecordWithPicture(benchmark::State& state) {
    auto& phone = Phone();
    IItem* item = phone.session->ItemFromOid(phone.middleOid);
    ContactRecord record;
    for (auto _ : state) phone.session->FillRecord(item, &record, TRUE, 96, 96, 0);
    item->Release();
}
BENCHMARK(BM_FillRecordWithPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
