// The three rule files on any bytes, as another program or an older phone may leave them: each is
// loaded, asked about a caller and saved again, and what the save wrote loads again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <hostce/file.h>

#include "callrules/blocklist.h"
#include "callrules/calloptionlist.h"
#include "pimdata/ringtonerulelist.h"
#include "tempdevice.h"

namespace {

constexpr const WCHAR* kFiles[] = {u"\\windows\\vesk_blocklist.dat", u"\\windows\\vesk_calloptionlist.dat",
                                   u"\\windows\\vesk_ringtonerulelist.dat"};

void Put(const WCHAR* path, const uint8_t* data, size_t size) {
    FILE* file = _wfopen(path, u"wb");
    if (!file) return;
    if (size) fwrite(data, 1, size, file);
    fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hostce::test::TempDevice* device = new hostce::test::TempDevice;
    (void)device;
    // The first byte picks the file, the rest is its content.
    if (size == 0) return 0;
    const int which = data[0] % 3;
    Put(kFiles[which], data + 1, size - 1);
    CallerInfo caller{};
    const char16_t number[] = u"+1 (425) 555-0123";
    for (size_t i = 0; i < sizeof number / sizeof *number; ++i) caller.number[i] = number[i];
    caller.contactOid = 0x10001;
    switch (which) {
        case 0: {
            CBlockList list;
            list.Load();
            list.Matches(&caller);
            if (list.GetCount() > 0) list.Remove(list.GetAt(0));
            CBlockList again;
            again.Load();
            again.Matches(&caller);
            break;
        }
        case 1: {
            CCallOptionList list;
            list.Load();
            DWORD flags = 0;
            list.Evaluate(&caller, &flags);
            list.Save();
            CCallOptionList again;
            again.Load();
            again.Evaluate(&caller, &flags);
            break;
        }
        default: {
            CRingtoneRuleList list;
            list.Load();
            list.Save(1);
            CRingtoneRuleList again;
            again.Load();
            break;
        }
    }
    return 0;
}
