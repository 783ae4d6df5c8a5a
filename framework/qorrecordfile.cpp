// Rule files: replace through a temporary so a failed write keeps the old list, and the change
// counter that follows every save.
#include "framework/qorrecordfile.h"

#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/kernel.h>

#include "framework/qorhelpers.h"
#include "framework/qorregistry.h"

namespace {

// "<path><suffix>" into a MAX_PATH buffer; false when the name does not fit.
bool SideName(const WCHAR* path, const WCHAR* suffix, WCHAR (&name)[MAX_PATH]) {
    if (wcslen(path) + wcslen(suffix) >= MAX_PATH) return false;
    wcscpy(name, path);
    wcscat(name, suffix);
    return true;
}

bool Exists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool Gone(const WCHAR* path) { return DeleteFileW(path) || GetLastError() == ERROR_FILE_NOT_FOUND; }

}  // namespace

int QorSaveRecordFile(const WCHAR* path, const CQorPtrArray& records, size_t recordSize) {
    WCHAR temp[MAX_PATH], complete[MAX_PATH];
    if (!path || recordSize == 0 || !SideName(path, u".tmp", temp) || !SideName(path, u".new", complete)) return 0;

    // A leftover temporary of a save that broke off is simply overwritten.
    FILE* file = _wfopen(temp, u"wb");
    if (!file) return 0;
    bool written = true;
    for (int i = 0; i < records.GetCount() && written; i++) {
        const void* record = records.GetAt(i);
        if (record) written = fwrite(record, recordSize, 1, file) == 1;
    }
    written = fflush(file) == 0 && written;
    written = fclose(file) == 0 && written;
    // A complete file left by a save that stopped before deleting its old file is outdated now.
    if (!written || !Gone(complete) || !MoveFileW(temp, complete)) {
        QorTrace(u"trouble writing file %s", path);
        DeleteFileW(temp);
        return 0;
    }

    // The phone's rename does not replace, so the old file goes first. Until the rename below a
    // reader finds only "<path>.new", which QorOpenRecordFile takes as the file.
    if (!Gone(path)) {
        DeleteFileW(complete);
        return 0;
    }
    if (MoveFileW(complete, path)) return 1;
    // A reader may have renamed it for us in that moment.
    return Exists(path) && !Exists(complete) ? 1 : 0;
}

namespace {

// Opens the file, or the complete save that stands for it while a save replaces it; fromComplete
// says which. During a save one of the two is always there: the file until the save deletes it,
// "<path>.new" from before that until its rename to the file. A reader that finds neither saw a
// rename (or a whole save) between its two looks, so it looks again, the file first; only a file
// missing at every look is no file, rather than one a running save hid.
FILE* OpenFileOrCompleteSave(const WCHAR* path, bool& fromComplete) {
    fromComplete = false;
    WCHAR complete[MAX_PATH];
    bool hasComplete = SideName(path, u".new", complete);
    constexpr int kLooks = 16;
    for (int look = 0; look < kLooks; ++look) {
        if (FILE* file = _wfopen(path, u"rb")) return file;
        if (!hasComplete) return nullptr;
        if (FILE* file = _wfopen(complete, u"rb")) {
            // A save that stopped before its last rename is finished here; one still running
            // finds the file in place and leaves it.
            if (!Exists(path)) MoveFileW(complete, path);
            fromComplete = true;
            return file;
        }
    }
    return nullptr;
}

}  // namespace

FILE* QorOpenRecordFile(const WCHAR* path) {
    if (!path) return nullptr;
    bool fromComplete = false;
    return OpenFileOrCompleteSave(path, fromComplete);
}

QorRecordFileLoad QorOpenRecordFileForLoad(const WCHAR* path, size_t recordSize, FILE** file, int* count) {
    *file = nullptr;
    *count = 0;
    if (recordSize == 0) return QorRecordFileNothing;
    if (!path) return QorRecordFileNothing;
    bool fromComplete = false;
    FILE* opened = OpenFileOrCompleteSave(path, fromComplete);
    if (!opened) return QorRecordFileNothing;
    long size = -1;
    if (fseek(opened, 0, SEEK_END) == 0) size = ftell(opened);
    if (size < 0 || fseek(opened, 0, SEEK_SET) != 0) {
        fclose(opened);
        QorTrace(u"cannot tell the size of file %s", path);
        return QorRecordFileRefused;
    }
    size_t records = size_t(size) / recordSize;
    if (records == 0) {
        fclose(opened);
        // Only the file itself is cleared away: the name of a save taken from "<path>.new" may
        // hold the next save by now.
        if (!fromComplete) DeleteFileW(path);
        return QorRecordFileNothing;
    }
    // A file longer than any list of ours (an older phone's, or one made by hand) still gives its
    // first records, as many as a list holds.
    if (records > size_t(kQorMaxRecordFileRecords)) {
        QorTrace(u"file %s holds too many records: only the first are read", path);
        records = size_t(kQorMaxRecordFileRecords);
    }
    *file = opened;
    *count = int(records);
    return QorRecordFileRecords;
}

void QorBumpChangeCounter(const WCHAR* valueName) {
    DWORD counter = 0;
    if (FAILED(QorRegReadDword(kQorSuiteKey, valueName, &counter))) counter = 0;
    QorRegWriteDword(kQorSuiteKey, valueName, (counter + 1) & 15);
}
