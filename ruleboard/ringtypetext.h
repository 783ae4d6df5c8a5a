// The ring types by the texts the Ringtones page and the rule dialog show for them.
#pragma once

#include <hostce/types.h>

// The text of a ring type; null outside the table (7 is the dialog's "nothing chosen yet").
const WCHAR* RingTypeText(int ringType);
