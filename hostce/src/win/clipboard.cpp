// The clipboard: one per phone, kept in the device directory so every program shares it. A program
// holds it open under a lock of the clipboard file; within a program one window at a time has it.
#include <fcntl.h>
#include <hostce/kernel.h>
#include <hostce/win.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

#include "core/boundary.h"
#include "core/utf.h"
#include "device/clipboardfile.h"
#include "device/device.h"
#include "device/hostfile.h"

namespace {

// Each entry point takes the mutex before touching any field, so two threads of one program never
// open, fill or read the clipboard at once; lockFd at or above zero is the only mark that this
// program holds it.
struct Clipboard {
    std::mutex mutex;
    int lockFd = -1;  // open and locked while this program has the clipboard
    HWND owner = nullptr;
    HLOCAL given = nullptr;  // the last block handed over by SetClipboardData
    HLOCAL lent = nullptr;   // the last block GetClipboardData made
};

Clipboard& State() {
    static auto* state = new Clipboard;  // never destroyed: programs may use it after main
    return *state;
}

// Nulling the handle after freeing keeps a later call from freeing the same block twice; a null
// handle frees nothing.
void FreeBlock(HLOCAL& block) {
    if (block) LocalFree(block);
    block = nullptr;
}

// Returns false so BOOL callers can hand it back as FALSE in one expression.
bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    return hostce::Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Clipboard& c = State();
        std::lock_guard lock(c.mutex);
        // A second open from the same window succeeds without taking the file lock again; any
        // other window is refused while the clipboard stays open.
        if (c.lockFd >= 0) return c.owner == owner ? TRUE : Fail(ERROR_ACCESS_DENIED);
        std::string path = hostce::ClipboardPath(*hostce::Device::Current()) + ".lock";
        // O_CREAT makes the lock file the first time any program opens the clipboard on this
        // device.
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return Fail(ERROR_ACCESS_DENIED);
        // LOCK_NB makes the call fail at once while another program holds the lock, instead of
        // waiting for it to close.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return Fail(ERROR_ACCESS_DENIED);
        }
        c.lockFd = fd;
        c.owner = owner;
        return TRUE;
    });
}

BOOL CloseClipboard() {
    Clipboard& c = State();
    std::lock_guard lock(c.mutex);
    if (c.lockFd < 0) return Fail(ERROR_INVALID_PARAMETER);
    // The block GetClipboardData lent is freed here, so a handle it returned is good only until
    // the clipboard closes.
    FreeBlock(c.lent);
    flock(c.lockFd, LOCK_UN);
    close(c.lockFd);
    c.lockFd = -1;
    c.owner = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    return hostce::Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Clipboard& c = State();
        std::lock_guard lock(c.mutex);
        if (c.lockFd < 0) return Fail(ERROR_INVALID_PARAMETER);
        // With the file emptied, a later GetClipboardData finds no text and returns null.
        FreeBlock(c.given);
        return hostce::ReplaceHostFile(hostce::ClipboardPath(*hostce::Device::Current()), "") ? TRUE
                                                                                               : Fail(ERROR_WRITE_FAULT);
    });
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
    return hostce::Guarded<HANDLE>(nullptr, [&]() -> HANDLE {
        Clipboard& c = State();
        std::lock_guard lock(c.mutex);
        if (c.lockFd < 0 || format != CF_UNICODETEXT || !memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The text is read up to its first zero unit or the block's end, whichever comes first: a
        // 10-byte block holding "ab", a zero and two more units stores only "ab".
        size_t units = LocalSize(memory) / sizeof(WCHAR);
        const WCHAR* text = static_cast<const WCHAR*>(memory);
        size_t length = 0;
        while (length < units && text[length]) ++length;
        // The file is written before the previous block is freed, so a failed write leaves both
        // the file and the kept block unchanged.
        if (!hostce::ReplaceHostFile(hostce::ClipboardPath(*hostce::Device::Current()),
                                     hostce::ToUtf8(std::u16string(text, length)))) {
            SetLastError(ERROR_WRITE_FAULT);
            return nullptr;
        }
        // From here the clipboard keeps the caller's block, freed by the next EmptyClipboard or
        // SetClipboardData.
        FreeBlock(c.given);
        c.given = memory;
        return memory;
    });
}

HANDLE GetClipboardData(UINT format) {
    return hostce::Guarded<HANDLE>(nullptr, [&]() -> HANDLE {
        Clipboard& c = State();
        std::lock_guard lock(c.mutex);
        if (c.lockFd < 0 || format != CF_UNICODETEXT) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The file is read on each call, so text another program set since this one opened is
        // seen; a missing file reads as empty.
        std::ifstream in(hostce::ClipboardPath(*hostce::Device::Current()), std::ios::binary);
        std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // No text gives null without setting an error.
        if (utf8.empty()) return nullptr;
        std::u16string text = hostce::FromUtf8(utf8);
        FreeBlock(c.lent);
        // The extra unit is the terminating zero, which LMEM_ZEROINIT supplies.
        c.lent = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (text.size() + 1) * sizeof(WCHAR));
        if (!c.lent) return nullptr;
        std::copy(text.begin(), text.end(), static_cast<WCHAR*>(c.lent));
        return c.lent;
    });
}
