// C streams and Win32 file calls over the device's file system.
#include <dirent.h>
#include <fcntl.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/kernel.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/boundary.h"
#include "core/handles.h"
#include "core/utf.h"
#include "device/device.h"
#include "device/filefaults.h"
#include "device/phonepath.h"

namespace hostce {

// The prefix is stored folded, so AllowanceFor compares it without regard to case. Faults stay in
// the order they were added, and the first one that matches wins.
void FileFaults::Add(const std::u16string& phonePrefix, long bytesAllowed) {
    std::lock_guard lock(mutex_);
    faults_.push_back({FoldName(phonePrefix), bytesAllowed});
}

void FileFaults::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Folds the path and turns each '/' into '\\', so "\\Temp/Log.txt" is tested as "\\temp\\log.txt".
// It then returns the count of the first fault whose prefix starts that string. The test is a
// plain string prefix, so a prefix "\\temp" also matches "\\temporary\\x".
long FileFaults::AllowanceFor(const std::u16string& phonePath) {
    std::u16string folded = FoldName(phonePath);
    for (auto& c : folded)
        if (c == u'/') c = u'\\';
    std::lock_guard lock(mutex_);
    for (const auto& fault : faults_) {
        if (folded.compare(0, fault.prefix.size(), fault.prefix) == 0) return fault.bytesAllowed;
    }
    // The no-fault value; callers store it unchanged in OpenFile::allowance.
    return -2;
}

namespace {

// An open file: the descriptor and, under an injected fault, how many bytes it may still take.
struct OpenFile {
    int fd = -1;
    // Any negative value means writes are unlimited. Zero or more is the number of bytes left
    // before WriteAllowed fails with ENOSPC.
    long allowance = -2;
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

// The table is allocated once and never deleted, so it is never destroyed while the process runs.
HandleTable<OpenFile>& Files() {
    static auto* table = new HandleTable<OpenFile>(HandleKind::File);
    return *table;
}

// Maps a phone path, setting the last error when it cannot be mapped.
bool Map(const WCHAR* path, std::string& host) {
    DWORD error = MapPhonePath(*Device::Current(), path, host);
    if (error != ERROR_SUCCESS) return Fail(error, false);
    return true;
}

long AllowanceFor(const WCHAR* path) {
    // Builds the current device's FileFaults service on first use. Faults are keyed on the phone
    // path the caller gave, not on the mapped host path.
    return Device::Current()->Service<FileFaults>().AllowanceFor(std::u16string(View(path)));
}

// Example: with an allowance of 10 and a 25-byte write, the first 10 bytes go to the file, the
// allowance drops to 0, and the call fails with ENOSPC. From then on every non-empty write fails
// without writing anything.
ssize_t WriteAllowed(OpenFile& file, const void* data, size_t size) {
    if (file.allowance >= 0 && size > size_t(file.allowance)) {
        size_t part = size_t(file.allowance);
        if (part > 0 && write(file.fd, data, part) < 0) return -1;
        file.allowance = 0;
        errno = ENOSPC;
        return -1;
    }
    ssize_t n = write(file.fd, data, size);
    // The allowance drops only by the bytes actually written, so a short write keeps the rest of
    // it.
    if (n > 0 && file.allowance >= 0) file.allowance -= long(n);
    return n;
}

// The stream functions behind _wfopen's FILE*.
ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
    // Passes read's result through: the cookie stream reads -1 as an error and 0 as end of file.
    return read(static_cast<OpenFile*>(cookie)->fd, buffer, size);
}

// Under a fault, the bytes up to the allowance still reach the file even though the stream reports
// a failure.
ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
    ssize_t n = WriteAllowed(*static_cast<OpenFile*>(cookie), buffer, size);
    return n < 0 ? 0 : n;  // 0 marks the stream as failed
}

// The stream passes the requested offset in and expects the new absolute position back in the same
// variable.
int StreamSeek(void* cookie, off64_t* position, int whence) {
    off64_t at = lseek64(static_cast<OpenFile*>(cookie)->fd, *position, whence);
    if (at < 0) return -1;
    *position = at;
    return 0;
}

// Called by fclose. The cookie is the OpenFile that _wfopen allocated. Its fd is set to -1 before
// the delete so that ~OpenFile does not close it a second time, and close's result is returned to
// fclose.
int StreamClose(void* cookie) {
    auto* file = static_cast<OpenFile*>(cookie);
    int result = close(file->fd);
    file->fd = -1;
    delete file;
    return result;
}

// Only the first character and the presence of a '+' anywhere count; 'b' and 't' are ignored. For
// example, "r" gives O_RDONLY with writes false, "r+" gives O_RDWR, and "ab+" gives
// O_RDWR|O_CREAT|O_APPEND. An empty or unknown mode gives -1. The writes flag decides whether a
// fault allowance applies.
int OpenFlagsForMode(std::u16string_view mode, bool& writes) {
    bool plus = mode.find(u'+') != std::u16string_view::npos;
    writes = true;
    switch (mode.empty() ? 0 : mode[0]) {
        case u'r':
            writes = plus;
            return plus ? O_RDWR : O_RDONLY;
        case u'w':
            return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case u'a':
            return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default:
            return -1;
    }
}

// A FILETIME counts 100-nanosecond ticks from its own epoch; adding the seconds between the two
// epochs moves host time onto it. For example, tv_sec 0 gives 116444736000000000 ticks, which
// splits into a low part 0xD53E8000 and a high part 0x019DB1DE.
FILETIME ToFileTime(const timespec& t) {
    uint64_t ticks = (uint64_t(t.tv_sec) + 11644473600ULL) * 10000000ULL + uint64_t(t.tv_nsec) / 100;
    return {DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
}

// Everything that is not a directory is reported as an archive. A missing owner-write bit adds
// read-only. No other attribute is ever set.
DWORD AttributesOf(const struct stat& st) {
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

}  // namespace

}  // namespace hostce

using namespace hostce;

// The order of steps is: check the mode, map the path, look up a fault only for a mode that
// writes, open the host file with mode 0644 and close-on-exec, then wrap the descriptor in a
// cookie stream. That stream owns the OpenFile. An allowance of -1 refuses the open before
// anything is created.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    std::string host;
    if (!mode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool writes = false;
    int flags = OpenFlagsForMode(View(mode), writes);
    if (flags < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!Map(path, host)) return nullptr;
    long allowance = writes ? AllowanceFor(path) : -2;
    if (allowance == -1) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int fd = open(host.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        // ENOENT while creating means the parent folder is missing, so it is reported as
        // PATH_NOT_FOUND. ENOENT on a plain open becomes FILE_NOT_FOUND through ErrorFromErrno.
        SetLastError(errno == ENOENT && (flags & O_CREAT) ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return nullptr;
    }
    auto* file = new OpenFile;
    file->fd = fd;
    file->allowance = allowance;
    cookie_io_functions_t io = {StreamRead, StreamWrite, StreamSeek, StreamClose};
    std::string narrowMode;
    // fopencookie takes a narrow mode string, so any non-ASCII unit is dropped; u"rb" becomes
    // "rb".
    for (char16_t c : View(mode))
        if (c < 0x80) narrowMode += char(c);
    FILE* stream = fopencookie(file, narrowMode.c_str(), io);
    if (!stream) {
        // Deleting the OpenFile also closes the descriptor, through its destructor.
        delete file;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return stream;
}

// stat follows links, so a link inside fs/ reports its target's attributes.
DWORD GetFileAttributesW(const WCHAR* path) {
    std::string host;
    if (!Map(path, host)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL DeleteFileW(const WCHAR* path) {
    std::string host;
    if (!Map(path, host)) return FALSE;
    struct stat st;
    // A directory is refused before unlink. When stat fails, for example on a missing file,
    // unlink's errno decides the error, such as FILE_NOT_FOUND.
    if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, false);
    if (unlink(host.c_str()) != 0) return Fail(ErrorFromErrno(errno), false);
    return TRUE;
}

// The source must exist. The target is tested with lstat, so a dangling link there counts as
// already existing. Both names go through MatchEntry, so a new name that differs only in case from
// the file maps to the same host path; from then equals to, and the existence test is skipped.
BOOL MoveFileW(const WCHAR* existing, const WCHAR* newName) {
    std::string from, to;
    if (!Map(existing, from) || !Map(newName, to)) return FALSE;
    struct stat st;
    if (stat(from.c_str(), &st) != 0) return Fail(ErrorFromErrno(errno), false);
    // A rename that only changes the case of the same file is allowed.
    if (from != to && lstat(to.c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS, false);
    if (rename(from.c_str(), to.c_str()) != 0) return Fail(ErrorFromErrno(errno), false);
    return TRUE;
}

// The destination comes first in the arguments, but the source is mapped first. Both must exist
// and neither may be a directory.
BOOL DeleteAndRenameFile(const WCHAR* destination, const WCHAR* source) {
    std::string from, to;
    if (!Map(source, from) || !Map(destination, to)) return FALSE;
    struct stat st;
    for (const std::string* path : {&from, &to}) {
        if (stat(path->c_str(), &st) != 0) return Fail(ErrorFromErrno(errno), false);
        if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, false);
    }
    // The host's rename replaces the name in one step.
    if (rename(from.c_str(), to.c_str()) != 0) return Fail(ErrorFromErrno(errno), false);
    return TRUE;
}

// With failIfExists the target is opened with O_EXCL, and the EEXIST this can give is reported as
// FILE_EXISTS. Otherwise an existing target is truncated. The copy runs in 64 KiB chunks until
// read returns 0; a failed read or a short write stops it.
BOOL CopyFileW(const WCHAR* existing, const WCHAR* newName, BOOL failIfExists) {
    std::string from, to;
    if (!Map(existing, from) || !Map(newName, to)) return FALSE;
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(ErrorFromErrno(errno), false);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0644);
    if (out < 0) {
        DWORD error = ErrorFromErrno(errno);
        close(in);
        return Fail(error == ERROR_ALREADY_EXISTS ? ERROR_FILE_EXISTS : error, false);
    }
    char buffer[65536];
    bool ok = true;
    for (ssize_t n; (n = read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0 || write(out, buffer, size_t(n)) != n) {
            ok = false;
            break;
        }
    }
    // errno is taken before the closes, which could change it. A failing close of the target is
    // reported only when the copy itself succeeded, since close can report a delayed write error.
    DWORD error = ok ? ERROR_SUCCESS : ErrorFromErrno(errno);
    close(in);
    if (close(out) != 0 && ok) {
        ok = false;
        error = ErrorFromErrno(errno);
    }
    if (!ok) return Fail(error, false);
    return TRUE;
}

// The security argument is ignored. ENOENT means a parent folder is missing, and an existing name
// maps to ALREADY_EXISTS.
BOOL CreateDirectoryW(const WCHAR* path, void*) {
    std::string host;
    if (!Map(path, host)) return FALSE;
    if (mkdir(host.c_str(), 0755) != 0)
        return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno), false);
    return TRUE;
}

BOOL RemoveDirectoryW(const WCHAR* path) {
    std::string host;
    if (!Map(path, host)) return FALSE;
    // A non-empty folder gives DIR_NOT_EMPTY, and a file gives ENOTDIR, which maps to
    // PATH_NOT_FOUND.
    if (rmdir(host.c_str()) != 0) return Fail(ErrorFromErrno(errno), false);
    return TRUE;
}

// The share mode, security, flags and template are ignored. An access with neither read nor write
// opens read-only. Each creation disposition becomes open flags, and any other value is refused
// before the file system is touched. A refused fault also stops the call before a file can be
// created.
HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE) {
    std::string host;
    if (!Map(path, host)) return INVALID_HANDLE_VALUE;
    bool reads = access & GENERIC_READ, writes = access & GENERIC_WRITE;
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    switch (creation) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            flags |= O_TRUNC;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    long allowance = writes ? AllowanceFor(path) : -2;
    if (allowance == -1) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // Whether the file existed is taken before the open, because after an open with O_CREAT that
    // can no longer be told.
    bool existed = stat(host.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = open(host.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        DWORD error = ErrorFromErrno(errno);
        // CREATE_NEW over an existing file reports FILE_EXISTS, the same conversion CopyFileW
        // makes.
        if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
        if (errno == ENOENT && (flags & O_CREAT)) error = ERROR_PATH_NOT_FOUND;
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<OpenFile>();
    file->fd = fd;
    file->allowance = allowance;
    // As on the system, opening over an existing file with CREATE_ALWAYS or OPEN_ALWAYS succeeds and
    // says so in the last error.
    SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : 0);
    return Files().Insert(std::move(file));
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void*) {
    auto file = Files().Get(handle);
    // The count is zeroed first, so it is 0 on every failure. A single read may return fewer bytes
    // than asked, and it returns 0 at end of file with TRUE. A null buffer is allowed only when
    // the count is zero.
    if (read) *read = 0;
    if (!file) return Fail(ERROR_INVALID_HANDLE, false);
    if (!buffer && toRead) return Fail(ERROR_INVALID_PARAMETER, false);
    ssize_t n = ::read(file->fd, buffer, toRead);
    if (n < 0) return Fail(ErrorFromErrno(errno), false);
    if (read) *read = DWORD(n);
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void*) {
    auto file = Files().Get(handle);
    if (written) *written = 0;
    if (!file) return Fail(ERROR_INVALID_HANDLE, false);
    if (!buffer && toWrite) return Fail(ERROR_INVALID_PARAMETER, false);
    DWORD done = 0;
    // The loop repeats because write may take only part of the buffer. A refused or failed write
    // ends it, with the count from the calls that completed; a fault reports ENOSPC, which maps to
    // DISK_FULL.
    while (done < toWrite) {
        ssize_t n = WriteAllowed(*file, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0) {
            if (written) *written = done;
            return Fail(ErrorFromErrno(errno), false);
        }
        done += DWORD(n);
    }
    if (written) *written = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    auto file = Files().Get(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part, distance is taken as the unsigned low 32 bits; without one, it is
    // sign-extended. For example, distance -1 alone seeks by -1, but with *distanceHigh 0 it seeks
    // by 4294967295.
    int64_t offset = distanceHigh ? (int64_t(*distanceHigh) << 32) | uint32_t(distance) : int64_t(distance);
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off64_t at = lseek64(file->fd, offset, whence);
    if (at < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = LONG(at >> 32);
    // Clearing the last error lets a caller tell a low part of 0xFFFFFFFF apart from
    // INVALID_SET_FILE_POINTER.
    SetLastError(0);
    return DWORD(at & 0xFFFFFFFF);
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    auto file = Files().Get(handle);
    struct stat st;
    // A bad handle and a failed fstat both report INVALID_HANDLE. On success the last error is
    // cleared, so a low part equal to INVALID_FILE_SIZE can be told apart from a failure.
    if (!file || fstat(file->fd, &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh) *sizeHigh = DWORD(uint64_t(st.st_size) >> 32);
    SetLastError(0);
    return DWORD(uint64_t(st.st_size) & 0xFFFFFFFF);
}

BOOL SetEndOfFile(HANDLE handle) {
    auto file = Files().Get(handle);
    if (!file) return Fail(ERROR_INVALID_HANDLE, false);
    // The file is cut or zero-extended to the current position.
    off64_t at = lseek64(file->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate64(file->fd, at) != 0) return Fail(ErrorFromErrno(errno), false);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = Files().Get(handle);
    if (!file) return Fail(ERROR_INVALID_HANDLE, false);
    // EINVAL means the descriptor cannot be synced, and is taken as success.
    if (fsync(file->fd) != 0 && errno != EINVAL) return Fail(ErrorFromErrno(errno), false);
    return TRUE;
}

namespace {

// One directory listing: the matching names, read at FindFirstFileW.
struct FindState {
    // The mapped host folder, the matching names sorted, and the index of the next name to report.
    std::string dir;
    std::vector<std::string> names;
    size_t next = 0;
};

HandleTable<FindState>& Finds() {
    static auto* table = new HandleTable<FindState>(HandleKind::Find);
    return *table;
}

// '*' any run, '?' one unit; compared folded, as the phone's file system does.
bool WildMatch(const char16_t* pattern, const char16_t* name) {
    if (!*pattern) return !*name;
    // '*' first tries matching nothing, then takes one unit and tries again. For example, "*.TXT"
    // against "a.txt": '*' takes "a", then ".TXT" matches ".txt" without regard to case.
    if (*pattern == u'*') return WildMatch(pattern + 1, name) || (*name && WildMatch(pattern, name + 1));
    if (!*name) return false;
    if (*pattern != u'?' && towlower(*pattern) != towlower(*name)) return false;
    return WildMatch(pattern + 1, name + 1);
}

bool FillFindData(const FindState& state, const std::string& name, WIN32_FIND_DATAW* data) {
    struct stat st;
    // stat follows links. False when the entry is gone since the listing, and the callers then
    // move on to the next name.
    if (stat((state.dir + "/" + name).c_str(), &st) != 0) return false;
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = AttributesOf(st);
    // The creation time is filled with the last write time.
    data->ftCreationTime = data->ftLastWriteTime = ToFileTime(st.st_mtim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->nFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
    data->nFileSizeLow = DWORD(uint64_t(st.st_size) & 0xFFFFFFFF);
    std::u16string wide = FromUtf8(name);
    // The name is cut to MAX_PATH-1 units, which leaves room for the terminator.
    size_t n = wide.size() < MAX_PATH - 1 ? wide.size() : MAX_PATH - 1;
    std::memcpy(data->cFileName, wide.data(), n * sizeof(char16_t));
    data->cFileName[n] = 0;
    return true;
}

}  // namespace

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string full(View(pattern));
    // The pattern is split at its last slash. For example, "\\My Documents\\*.txt" gives the
    // folder "\\My Documents\\" and the name "*.txt". A pattern with no slash searches the root
    // for the whole pattern. A pattern ending in a slash leaves an empty name, which matches no
    // entry.
    size_t cut = full.find_last_of(u"\\/");
    std::u16string dirPart = cut == std::u16string::npos ? u"\\" : full.substr(0, cut + 1);
    std::u16string namePart = cut == std::u16string::npos ? full : full.substr(cut + 1);
    auto state = std::make_shared<FindState>();
    if (!Map(dirPart.c_str(), state->dir)) return INVALID_HANDLE_VALUE;
    DIR* d = opendir(state->dir.c_str());
    if (!d) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        if (WildMatch(namePart.c_str(), FromUtf8(e->d_name).c_str())) state->names.push_back(e->d_name);
    }
    closedir(d);
    // The whole listing is read once, here. Sorting the UTF-8 bytes puts "B" before "a".
    std::sort(state->names.begin(), state->names.end());
    while (state->next < state->names.size()) {
        if (FillFindData(*state, state->names[state->next++], data)) return Finds().Insert(std::move(state));
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    auto state = Finds().Get(find);
    if (!state || !data) return Fail(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, false);
    // Carries on at next, skipping names that have vanished since FindFirstFileW. The handle stays
    // open after NO_MORE_FILES until FindClose.
    while (state->next < state->names.size()) {
        if (FillFindData(*state, state->names[state->next++], data)) return TRUE;
    }
    return Fail(ERROR_NO_MORE_FILES, false);
}

BOOL FindClose(HANDLE find) {
    // An unknown or already closed handle gives INVALID_HANDLE.
    if (!Finds().Close(find)) return Fail(ERROR_INVALID_HANDLE, false);
    return TRUE;
}
