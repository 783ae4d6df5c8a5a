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

FILE* QorOpenRecordFile(const WCHAR* path) {
    if (!path) return nullptr;
    FILE* file = _wfopen(path, u"rb");
    if (file) return file;
    WCHAR complete[MAX_PATH];
    if (Exists(path) || !SideName(path, u".new", complete) || !Exists(complete)) return nullptr;
    MoveFileW(complete, path);
    return _wfopen(path, u"rb");
}

QorRecordFileLoad QorOpenRecordFileForLoad(const WCHAR* path, size_t recordSize, FILE** file, int* count) {
    *file = nullptr;
    *count = 0;
    if (recordSize == 0) return QorRecordFileNothing;
    FILE* opened = QorOpenRecordFile(path);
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
        DeleteFileW(path);
        return QorRecordFileNothing;
    }
    // A file this long is no list of ours: refuse it, and keep it for whoever wants to look at it.
    if (records > size_t(kQorMaxRecordFileRecords)) {
        fclose(opened);
        QorTrace(u"file %s holds too many records", path);
        return QorRecordFileRefused;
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
