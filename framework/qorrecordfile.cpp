// Rule files: replace through a temporary of the writer's own so a failed write keeps the old list
// and a reader never finds a torn one, and the change counter that follows every save.
#include "framework/qorrecordfile.h"

#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/kernel.h>
#include <hostce/win.h>
#include <algorithm>
#include <vector>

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

FILE* OpenFileOrCompleteSave(const WCHAR* path, bool& fromComplete);

// This writer's own temporary, "<path>.<thread>.tmp": a thread id is unique among the phone's
// running threads, so no two saves running at once share a temporary, and a save that broke off
// leaves one that the same thread's next save overwrites.
bool TemporaryName(const WCHAR* path, WCHAR (&name)[MAX_PATH]) {
    WCHAR suffix[16];
    _snwprintf(suffix, 16, u".%X.tmp", unsigned(GetCurrentThreadId()));
    suffix[15] = 0;
    return SideName(path, suffix, name);
}

// Appends the file's whole records from index `from` on to out; the number copied, or -1 when they
// could not be read or written. A file that is gone, or shorter, has none to give.
long CopyRecordsFrom(const WCHAR* path, size_t recordSize, int from, FILE* out) {
    bool fromComplete = false;
    FILE* in = OpenFileOrCompleteSave(path, fromComplete);
    if (!in) return 0;
    long copied = 0;
    long size = -1;
    if (fseek(in, 0, SEEK_END) == 0) size = ftell(in);
    const long long start = (long long)from * (long long)recordSize;
    if (size < 0) {
        copied = -1;
    } else if (size > start) {
        size_t records = size_t(size - start) / recordSize;
        std::vector<char> buffer(recordSize * 64);
        if (fseek(in, long(start), SEEK_SET) != 0) records = 0, copied = -1;
        while (records > 0) {
            size_t n = std::min<size_t>(records, 64);
            if (fread(buffer.data(), recordSize, n, in) != n || fwrite(buffer.data(), recordSize, n, out) != n) {
                copied = -1;
                break;
            }
            copied += long(n);
            records -= n;
        }
    }
    fclose(in);
    return copied;
}

// Puts the written temporary in the file's place: over the file in one step, or under its name
// when there is none yet. Another saver may make or replace the file in between: each try finds it
// the one way or the other.
bool PutInPlace(const WCHAR* temp, const WCHAR* path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (DeleteAndRenameFile(path, temp)) return true;
        if (GetLastError() != ERROR_FILE_NOT_FOUND || !Exists(temp)) return false;
        if (MoveFileW(temp, path)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

}  // namespace

int QorSaveRecordFile(const WCHAR* path, const CQorPtrArray& records, size_t recordSize, int* keptFrom) {
    WCHAR temp[MAX_PATH];
    if (!path || recordSize == 0 || !TemporaryName(path, temp)) return 0;

    FILE* file = _wfopen(temp, u"wb");
    if (!file) return 0;
    bool written = true;
    int count = 0;
    for (int i = 0; i < records.GetCount() && written; i++) {
        const void* record = records.GetAt(i);
        if (!record) continue;
        written = fwrite(record, recordSize, 1, file) == 1;
        ++count;
    }
    // The records of a longer file that the list never loaded stay behind the list's.
    long kept = 0;
    if (written && keptFrom && *keptFrom >= 0) {
        kept = CopyRecordsFrom(path, recordSize, *keptFrom, file);
        written = kept >= 0;
    }
    written = fflush(file) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written || !PutInPlace(temp, path)) {
        QorTrace(u"trouble writing file %s", path);
        DeleteFileW(temp);
        return 0;
    }
    if (keptFrom) *keptFrom = kept > 0 ? count : -1;
    // What an older phone's save left beside the file is outdated now that the file is in place.
    WCHAR old[MAX_PATH];
    if (SideName(path, u".tmp", old)) DeleteFileW(old);
    if (SideName(path, u".new", old)) DeleteFileW(old);
    return 1;
}

namespace {

// Opens the file, or the complete save that stands for it; fromComplete says which. A save puts its
// file in place in one step, but an older phone's save deleted the file first and renamed
// "<path>.new" to it after: one of the two was always there. A reader that finds neither saw such
// a rename between its two looks, so it looks again, the file first; only a file missing at every
// look is no file.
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

QorRecordFileLoad QorOpenRecordFileForLoad(const WCHAR* path, size_t recordSize, FILE** file, int* count,
                                           int* keptFrom) {
    *file = nullptr;
    *count = 0;
    if (keptFrom) *keptFrom = -1;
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
    // The rest stays in the file: the list's saves write it behind the list's records.
    if (records > size_t(kQorMaxRecordFileRecords)) {
        QorTrace(u"file %s holds too many records: only the first are read", path);
        records = size_t(kQorMaxRecordFileRecords);
        if (keptFrom) *keptFrom = kQorMaxRecordFileRecords;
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
