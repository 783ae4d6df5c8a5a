// The COM runtime: initialisation per thread, object creation, BSTR strings, automation dates and
// the memory stream.
#include <gtest/gtest.h>
#include <hostce/com.h>
#include <hostce/kernel.h>
#include <cstring>
#include <string>
#include <thread>

#include "com/comclass.h"
#include "com/memorystream.h"

namespace {

// A class id that only these tests register, through RegisterComClass.
const CLSID kProbeClass = {0x1C0FFEE0, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// A class of the tests' own: counts its living objects.
int liveProbes = 0;

// A class that answers only IUnknown. liveProbes counts its living objects, so a test can see
// whether creation or release left one behind.
class Probe final : public IUnknown {
public:
    Probe() { ++liveProbes; }
    ~Probe() { --liveProbes; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        // Any interface other than IUnknown leaves *object null and fails with E_NOINTERFACE.
        if (riid == IID_IUnknown) return hostce::Give(this, object);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = refs_.Drop();
        // The object deletes itself when the count reaches zero. The count comes from Drop, not
        // from reading the member after delete.
        if (!left) delete this;
        return left;
    }

private:
    hostce::RefCount refs_;
};

HRESULT CreateProbe(REFIID riid, void** object) {
    auto* probe = new Probe;
    // A granted interface gives the caller its own reference. The Release below drops the
    // creator's reference, so a refused interface deletes the object, as the liveProbes check
    // after the refused request expects.
    HRESULT hr = probe->QueryInterface(riid, object);
    probe->Release();
    return hr;
}

}  // namespace

TEST(ComRuntime, InitialisationCountsPerThreadAndKeepsItsModel) {
    std::thread([] {
        // The first call on a thread succeeds with S_OK and a repeat with the same model gives
        // S_FALSE. Both count toward the CoUninitialize calls needed.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
        // A different model is refused and is not counted: two CoUninitialize calls undo the two
        // counted calls.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
        CoUninitialize();
        CoUninitialize();
        // Fully undone, so the thread may choose again.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CoUninitialize();
        CoUninitialize();  // one too many is harmless
    }).join();
    std::thread([] {
        // A new thread starts with no count and no model, so its first call succeeds.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "each thread counts alone";
    }).join();
}

TEST(ComRuntime, CreatesRegisteredClassesOnAnyThreadAndObjectsOutliveUninitialise) {
    hostce::RegisterComClass(kProbeClass, CreateProbe);
    // Set to a non-null value so the test can see the failing call clear it.
    IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(
        CoCreateInstance(kProbeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IStream, reinterpret_cast<void**>(&object)),
        E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(liveProbes, 0) << "a refused interface leaves no object behind";

    // This class id was never registered.
    const CLSID unknown = {0xDEADBEEF, 0, 0, {0}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    Probe* outer = new Probe;
    // A non-null outer object asks for aggregation, which is refused.
    EXPECT_EQ(
        CoCreateInstance(kProbeClass, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
        CLASS_E_NOAGGREGATION);
    // outer was made with new and holds only its first reference, so this Release deletes it.
    outer->Release();

    // A thread that never initialised COM creates objects all the same.
    std::thread([&] {
        EXPECT_EQ(CoCreateInstance(kProbeClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
    }).join();
    ASSERT_NE(object, nullptr);
    // Initialising and undoing COM on this thread does not touch the object made on the other
    // thread: one Probe still lives.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    EXPECT_EQ(liveProbes, 1);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    // The count falls to zero here, deleting the object and bringing liveProbes back to 0.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(liveProbes, 0);
}

TEST(ComRuntime, BstrKeepsItsLengthAndItsOwnAllocator) {
    BSTR text = SysAllocString(u"Ring");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 4u);
    // The byte length is 4 characters × 2 bytes.
    EXPECT_EQ(SysStringByteLen(text), 8u);
    EXPECT_EQ(std::u16string(text), u"Ring");
    SysFreeString(text);

    // The length counts embedded zeros; the text is terminated after it.
    BSTR inner = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(inner), 3u);
    // inner[1] is the embedded zero; inner[3] is the terminator after the 3 counted characters.
    EXPECT_EQ(inner[1], 0);
    EXPECT_EQ(inner[3], 0);
    SysFreeString(inner);
    // With a null source, 2 characters are allocated and the first reads as zero.
    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(blank[0], 0);
    EXPECT_EQ(SysStringLen(blank), 2u);
    SysFreeString(blank);

    // A null source gives a null BSTR; a null BSTR has length 0 and may be freed.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
#ifdef HOSTCE_STRICT_ALLOC
    // Builds with HOSTCE_STRICT_ALLOC end the process, with a message containing "allocator
    // family", when memory is freed through the wrong allocator family.
    EXPECT_DEATH(LocalFree(SysAllocString(u"x")), "allocator family");
    EXPECT_DEATH(SysFreeString(static_cast<BSTR>(LocalAlloc(LPTR, 16))), "allocator family");
#endif
}

// A DATE counts days from day 0, with the fraction as the time of day. For example, 2.5 is day 2
// at noon and 39141.75 is a day at 18:00.
TEST(ComRuntime, AutomationDatesConvertBothWays) {
    struct Case {
        DATE date;
        WORD year, month, day, hour, minute, second, dayOfWeek;
    } cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 6},    {2.5, 1900, 1, 1, 12, 0, 0, 1},
        {-1.25, 1899, 12, 29, 6, 0, 0, 5},  // before day 0 the fraction still counts forward
        {36526.0, 2000, 1, 1, 0, 0, 0, 6},  {39141.75, 2007, 2, 28, 18, 0, 0, 3},
        {949998.0, 4501, 1, 1, 0, 0, 0, 6},
    };
    for (const auto& c : cases) {
        SYSTEMTIME t{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &t)) << c.date;
        EXPECT_EQ(t.wYear, c.year) << c.date;
        EXPECT_EQ(t.wMonth, c.month) << c.date;
        EXPECT_EQ(t.wDay, c.day) << c.date;
        EXPECT_EQ(t.wHour, c.hour) << c.date;
        EXPECT_EQ(t.wMinute, c.minute) << c.date;
        EXPECT_EQ(t.wSecond, c.second) << c.date;
        EXPECT_EQ(t.wDayOfWeek, c.dayOfWeek) << c.date;
        DATE back = -99;
        ASSERT_TRUE(SystemTimeToVariantTime(&t, &back));
        // Each case must come back to exactly the DATE it started from.
        EXPECT_DOUBLE_EQ(back, c.date);
    }
    SYSTEMTIME t{};
    EXPECT_FALSE(VariantTimeToSystemTime(3000000.0, &t)) << "beyond the year 9999";
    // Day 30 of month 2 does not exist, so the conversion fails.
    SYSTEMTIME february30{2007, 2, 0, 30, 0, 0, 0, 0};
    DATE date = 0;
    EXPECT_FALSE(SystemTimeToVariantTime(&february30, &date));
    // A second short of midnight rounds to the second, not into the next day by mistake.
    ASSERT_TRUE(VariantTimeToSystemTime(1.0 - 0.4 / 86400.0, &t));
    EXPECT_EQ(t.wDay, 31);
    EXPECT_EQ(t.wSecond, 0);
}

TEST(ComRuntime, MemoryStreamReadsWritesAndCommitsOnlyChanges) {
    std::string committed;
    int commits = 0;
    hostce::MemoryStreamOptions options;
    options.writable = true;
    // onCommit receives the stream's whole content when a commit has changes to pass on.
    options.onCommit = [&](const std::string& bytes) {
        committed = bytes;
        ++commits;
        return S_OK;
    };
    IStream* stream = hostce::NewMemoryStream("abcdef", options);
    ULARGE_INTEGER position{};
    LARGE_INTEGER move{};
    ASSERT_EQ(stream->Seek(move, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 6u);
    // A commit without any write or resize since the stream was made does not call onCommit.
    EXPECT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(commits, 0) << "nothing changed yet";

    move.QuadPart = -2;
    // Moving back 2 from the end of "abcdef" puts the position at 4. Writing "XYZ" there gives
    // "abcdXYZ", and SetSize(3) then cuts it to "abc".
    stream->Seek(move, STREAM_SEEK_CUR, nullptr);
    ULONG done = 0;
    ASSERT_EQ(stream->Write("XYZ", 3, &done), S_OK);
    EXPECT_EQ(done, 3u);
    ULARGE_INTEGER size{};
    size.QuadPart = 3;
    ASSERT_EQ(stream->SetSize(size), S_OK);
    ASSERT_EQ(stream->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(committed, "abc");

    char buffer[8] = {};
    move.QuadPart = 1;
    stream->Seek(move, STREAM_SEEK_SET, nullptr);
    // Reading 8 bytes from position 1 of "abc" returns the 2 bytes there and still reports S_OK.
    ASSERT_EQ(stream->Read(buffer, sizeof buffer, &done), S_OK);
    EXPECT_EQ(done, 2u) << "a read at the end gives what is there";
    EXPECT_EQ(std::string(buffer, done), "bc");
    move.QuadPart = -10;
    // Moving back 10 from position 3 would fall before the start, so the seek is refused.
    EXPECT_EQ(stream->Seek(move, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);
    stream->Release();

    hostce::MemoryStreamOptions small;
    small.writable = true;
    small.capacity = 4;
    IStream* full = hostce::NewMemoryStream("", small);
    // A capacity of 4 bytes takes the first 4 of the 6 and reports STG_E_MEDIUMFULL.
    EXPECT_EQ(full->Write("123456", 6, &done), STG_E_MEDIUMFULL);
    EXPECT_EQ(done, 4u) << "a full store takes what fits";
    full->Release();

    // Default options leave the stream not writable, so both Write and SetSize are refused.
    IStream* readOnly = hostce::NewMemoryStream("abc", {});
    EXPECT_EQ(readOnly->Write("x", 1, &done), STG_E_ACCESSDENIED);
    EXPECT_EQ(readOnly->SetSize(size), STG_E_ACCESSDENIED);
    readOnly->Release();
}

TEST(ComRuntime, AnObjectReleasedAfterItsThreadsLastUninitializeIsCaught) {
    // Released in time, nothing is said; an object of a thread without COM is nobody's business.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    IStream* early = hostce::NewMemoryStream("a", {});
    early->Release();
    CoUninitialize();
    // This stream is made and released while the thread has no COM, so no check applies to it.
    IStream* free = hostce::NewMemoryStream("b", {});
    free->Release();

    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    // Made while COM is counted twice on this thread; after one CoUninitialize the count is still
    // 1.
    IStream* late = hostce::NewMemoryStream("c", {});
    CoUninitialize();
    late->AddRef();
    late->Release();  // COM still runs on this thread: its first call is not undone yet
    // This is the thread's last CoUninitialize, so any later release of late is too late.
    CoUninitialize();
#ifdef HOSTCE_STRICT_ALLOC
    EXPECT_DEATH(late->Release(), "after its thread's last CoUninitialize");
    // This process would be caught releasing it as well: it stays, reachable, until the end.
    static IStream* kept = late;
    (void)kept;
#else
    // Without the strict checks, the release ends the object's last reference.
    late->Release();
#endif
}

TEST(ComRuntime, MemoryStreamRefusesFarPositions) {
    hostce::MemoryStreamOptions options;
    options.writable = true;
    IStream* stream = hostce::NewMemoryStream("abcdef", options);
    // The limit is 64 MiB, 67,108,864 bytes.
    const int64_t limit = int64_t(64) << 20;
    LARGE_INTEGER move{};
    ULARGE_INTEGER position{};
    move.QuadPart = 2;
    ASSERT_EQ(stream->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
    // From position 2 (size 6), each move is refused. CUR + INT64_MAX and END + INT64_MAX
    // overflow. CUR + INT64_MIN and SET −1 fall before the start. SET limit + 1 and END limit (6 +
    // limit) pass the limit.
    struct Case {
        DWORD origin;
        int64_t move;
    } const refused[] = {
        {STREAM_SEEK_CUR, INT64_MAX}, {STREAM_SEEK_END, INT64_MAX}, {STREAM_SEEK_CUR, INT64_MIN},
        {STREAM_SEEK_SET, limit + 1}, {STREAM_SEEK_SET, -1},        {STREAM_SEEK_END, limit},
    };
    for (const Case& c : refused) {
        move.QuadPart = c.move;
        EXPECT_EQ(stream->Seek(move, c.origin, &position), STG_E_INVALIDFUNCTION) << c.origin << " " << c.move;
    }
    move.QuadPart = 0;
    ASSERT_EQ(stream->Seek(move, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 2u) << "a refused seek leaves the position";

    // At the limit a write has no room left; the stream stays as it was.
    move.QuadPart = limit;
    // Seeking to exactly the limit is allowed; only moves past it are refused.
    ASSERT_EQ(stream->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
    ULONG done = 99;
    // At the limit there is no room for even one byte, so nothing is written and the size stays 6.
    EXPECT_EQ(stream->Write("x", 1, &done), STG_E_MEDIUMFULL);
    EXPECT_EQ(done, 0u);
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 6u);
    ULARGE_INTEGER size{};
    size.QuadPart = uint64_t(limit) + 1;
    // A size one byte past the limit is refused just as a seek there is.
    EXPECT_EQ(stream->SetSize(size), STG_E_MEDIUMFULL);
    stream->Release();
}
