// Phone path mapping.
#include "device/phonepath.h"

#include <dirent.h>
#include <hostce/crt.h>
#include <sys/stat.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/utf.h"
#include "device/device.h"

namespace hostce {

namespace {

bool ForbiddenUnit(char16_t c) {
    // Slash and backslash never reach this test, because the caller treats them as separators.
    return c < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

// The entry of dir whose name folds like the wanted one (an exact match first), or the wanted
// spelling when there is none.
std::string MatchEntry(const std::string& dir, const std::u16string& wanted) {
    // An exact lstat comes first, so the folder is read only when that spelling is missing. For
    // example, a wanted "Notes.TXT" with "notes.txt" on disk gives "notes.txt". With no match, the
    // wanted spelling is kept, so a new file is created under it.
    std::string exact = ToUtf8(wanted);
    struct stat st;
    if (lstat((dir + "/" + exact).c_str(), &st) == 0) return exact;
    std::u16string folded = FoldName(wanted);
    std::string found = exact;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (FoldName(FromUtf8(e->d_name)) == folded) {
                found = e->d_name;
                break;
            }
        }
        closedir(d);
    }
    return found;
}

bool Inside(const std::string& path, const std::string& root) {
    // Requires a '/' right after the root, so "/d/fs" does not contain "/d/fsother".
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

}  // namespace

std::u16string FoldName(const std::u16string& name) {
    std::u16string folded(name);
    // Each UTF-16 unit is lowered on its own.
    for (auto& c : folded) c = towlower(c);
    return folded;
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case ENAMETOOLONG:
            return ERROR_INVALID_NAME;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EBUSY:
            return ERROR_BUSY;
        case EIO:
            return ERROR_WRITE_FAULT;
        default:
            // Every errno not listed above becomes INVALID_FUNCTION.
            return ERROR_INVALID_FUNCTION;
    }
}

DWORD MapPhonePath(const Device& device, const WCHAR* phonePath, std::string& hostPath) {
    if (!phonePath) return ERROR_INVALID_PARAMETER;
    std::u16string_view path = View(phonePath);
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    // The limit counts the whole phone path in UTF-16 units.
    if (path.size() >= MAX_PATH) return ERROR_INVALID_NAME;
    if (path[0] == u'/') return ERROR_BAD_PATHNAME;  // a host path, not a phone path

    std::vector<std::u16string> parts;
    std::u16string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
            // Empty parts are dropped, so "\\\\a//b" gives a and b. "." and ".." are refused
            // rather than resolved, so no name can climb out of fs/.
            if (part == u"." || part == u"..") return ERROR_BAD_PATHNAME;
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else if (ForbiddenUnit(path[i])) {
            return ERROR_INVALID_NAME;
        } else {
            part += path[i];
        }
    }

    const std::string root = device.FsRoot();
    std::string mapped = root;
    for (const auto& p : parts) {
        std::string entry = MatchEntry(mapped, p);
        mapped += '/';
        mapped += entry;
    }

    // A link inside fs/ must not lead out of it: resolve the deepest part that exists.
    char resolvedRoot[PATH_MAX];
    if (!realpath(root.c_str(), resolvedRoot)) return ERROR_PATH_NOT_FOUND;
    std::string probe = mapped;
    // realpath fails on a path that does not exist yet, so the loop climbs one part at a time
    // until an existing ancestor resolves.
    while (true) {
        char resolved[PATH_MAX];
        if (realpath(probe.c_str(), resolved)) {
            if (!Inside(resolved, resolvedRoot)) return ERROR_ACCESS_DENIED;
            break;
        }
        struct stat st;
        if (lstat(probe.c_str(), &st) == 0) return ERROR_ACCESS_DENIED;  // a dangling link
        size_t slash = probe.find_last_of('/');
        // The loop stops once the probe is no longer than fs/ itself.
        if (slash == std::string::npos || probe.size() <= root.size()) break;
        probe.resize(slash);
    }
    hostPath = mapped;
    return ERROR_SUCCESS;
}

}  // namespace hostce
