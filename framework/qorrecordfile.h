// Rule files of fixed-size records without header: the safe replacement of a whole file, the
// opening for a load, and the 4-bit change counter that tells the other programs to reload.
#pragma once

#include <hostce/types.h>
#include <cstddef>
#include <cstdio>

#include "framework/qorptrarray.h"

// Writes the non-null records of the array, in order, recordSize bytes each, as the new content of
// the file. The records go to "<path>.tmp", which is flushed, closed and checked, then renamed to
// "<path>.new"; only then is the old file deleted and "<path>.new" renamed in its place. The file
// under its own name is therefore always a complete save, and so is any "<path>.new". Returns 1
// when the new file is in place; 0 when the records could not be written, which keeps the old file
// and removes the temporary.
int QorSaveRecordFile(const WCHAR* path, const CQorPtrArray& records, size_t recordSize);

// Opens the file for reading as a byte stream, or null when there is none. Between the deletion of
// the old file and the last rename of a save (or after a save that stopped there) only the
// complete "<path>.new" exists: that is taken as the file.
FILE* QorOpenRecordFile(const WCHAR* path);

// No list of the suite holds more records than this; of a longer file its reader takes the first
// this many, and a full list takes no more.
constexpr int kQorMaxRecordFileRecords = 10000;

// What a load finds in a rule file.
enum QorRecordFileLoad {
    QorRecordFileNothing,  // no file, or one without a whole record (which is deleted)
    QorRecordFileRecords,  // *file is open at the first of *count whole records, at most
                           // kQorMaxRecordFileRecords; a stray tail or the records past the most are
                           // left unread, and the next save writes a clean file
    QorRecordFileRefused,  // a size that cannot be told: nothing is loaded and the file stays as it is
};

// Opens the file for a load (as QorOpenRecordFile) and counts its whole records of recordSize
// bytes. *file is null and *count 0 unless the result is QorRecordFileRecords; the caller closes
// the file.
QorRecordFileLoad QorOpenRecordFileForLoad(const WCHAR* path, size_t recordSize, FILE** file, int* count);

// (old + 1) AND 15 into the DWORD valueName under the suite key; an absent or unreadable value
// counts as 0. The value means nothing but "changed": watchers reload when it moves.
void QorBumpChangeCounter(const WCHAR* valueName);
