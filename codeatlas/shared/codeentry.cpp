// FreeCodeEntry: releases the strings of a code table entry.
#include "codeatlas/shared/codeentry.h"

#include "framework/qorstringhelper.h"

#include <initializer_list>

void FreeCodeEntry(CodeEntry* entry) {
    if (!entry) return;
    for (WCHAR** text : {&entry->exitCode, &entry->trunkCode, &entry->region, &entry->country, &entry->capital,
                         &entry->currency, &entry->language})
        CQorStringHelper::Free(text);
}
