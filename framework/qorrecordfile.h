// Rule files of fixed-size records without header: the safe replacement of a whole file, the
// opening for a load, and the 4-bit change counter that tells the other programs to reload.
#pragma once

#include <hostce/types.h>
#include <cstddef>
#include <cstdio>

#include "framework/qorptrarray.h"

// Writes the non-null records of the array, in order, recordSize bytes each, as the new content of
// the file. The records go to a temporary of this writer's own ("<path>.<thread>.tmp", so savers of
// several programs never share one), which is flushed, closed and checked, and then takes the
// file's place in one step: a reader finds the old list or the new one, whole, and the last saver
// wins. Returns 1 when the new file is in place; 0 when this save's records could not be written or
// put in place, which keeps the old file and removes the temporary.
//
// keptFrom, when given and not negative, is where in the file the records begin that the list did
// not load (a file longer than any list, see kQorMaxRecordFileRecords): the file's whole records
// from there on are written behind the list's, unchanged, so no save makes such a file shorter than
// the list it holds. After a 1 it tells where they stand in the new file (-1 when there were none).
int QorSaveRecordFile(const WCHAR* path, const CQorPtrArray& records, size_t recordSize, int* keptFrom = nullptr);

// Opens the file for reading as a byte stream, or null when there is none. An older phone's save
// that stopped between deleting the old file and its last rename left only the complete
// "<path>.new": that is taken as the file.
FILE* QorOpenRecordFile(const WCHAR* path);

// No list of the suite holds more records than this; of a longer file its reader takes the first
// this many, and a full list takes no more.
constexpr int kQorMaxRecordFileRecords = 10000;

// What a load finds in a rule file.
enum QorRecordFileLoad {
    QorRecordFileNothing,  // no file, or one without a whole record (which is deleted)
    QorRecordFileRecords,  // *file is open at the first of *count whole records, at most
                           // kQorMaxRecordFileRecords; a stray tail is left unread and the next save
                           // writes a clean file; the records past the most are left unread and
                           // the next save keeps them
    QorRecordFileRefused,  // a size that cannot be told: nothing is loaded and the file stays as it is
};

// Opens the file for a load (as QorOpenRecordFile) and counts its whole records of recordSize
// bytes. *file is null and *count 0 unless the result is QorRecordFileRecords; the caller closes
// the file. *keptFrom, when given, becomes the index of the first record not loaded (the most) for
// a file with more, else -1: the list hands it to each QorSaveRecordFile.
QorRecordFileLoad QorOpenRecordFileForLoad(const WCHAR* path, size_t recordSize, FILE** file, int* count,
                                           int* keptFrom = nullptr);

// (old + 1) AND 15 into the DWORD valueName under the suite key; an absent or unreadable value
// counts as 0. The value means nothing but "changed": watchers reload when it moves.
void QorBumpChangeCounter(const WCHAR* valueName);
