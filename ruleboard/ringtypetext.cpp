// The ring types' texts, in the order of their values.
#include "ruleboard/ringtypetext.h"

namespace {

// Entry n is the text of ring type n, so the order must follow the type values.
const WCHAR* const kRingTypeTexts[] = {u"Ring",    u"Increasing ring",    u"Ring once",
                                       u"Vibrate", u"Vibrate and ring",   u"Vibrate then ring",
                                       u"None",    u"Select ring type..."};

}  // namespace

const WCHAR* RingTypeText(int ringType) {
    // The bound is the array's own length, so, for example, -1 or 8 give null.
    return ringType >= 0 && ringType < int(sizeof kRingTypeTexts / sizeof *kRingTypeTexts) ? kRingTypeTexts[ringType]
                                                                                           : nullptr;
}
