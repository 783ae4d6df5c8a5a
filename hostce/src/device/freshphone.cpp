// The record of the fresh phone's parts that are laid out, and its lock.
#include "device/freshphone.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <string>

#include "device/device.h"
#include "device/hostfile.h"

namespace hostce {

namespace {

// The whole record; small (a line per part).
bool Recorded(const std::string& record, const std::string& part) {
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
        if (end == std::string::npos) end = record.size();
        if (record.compare(start, end - start, part) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The record a thread holds locked while it lays a part out: a part's layout may build a service
// that lays out a part of its own, which then works under the same lock.
struct Held {
    const std::string* root;
    int fd;
};
thread_local Held* held = nullptr;

bool LayOutLocked(int fd, const char* part, const std::function<bool()>& layOut) {
    if (Recorded(ReadWholeFd(fd), part)) return true;
    if (!layOut()) return false;
    // Read again: a part laid out meanwhile under this lock wrote its own line.
    std::string record = ReadWholeFd(fd);
    std::string line = std::string(part) + "\n";
    // A record cut short by a crash ends without its newline: start on a line of our own.
    if (!record.empty() && record.back() != '\n') line = "\n" + line;
    return pwrite(fd, line.data(), line.size(), off_t(record.size())) == ssize_t(line.size());
}

}  // namespace

bool LayOutFreshPart(Device& device, const char* part, const std::function<bool()>& layOut) {
    if (held && *held->root == device.Root()) return LayOutLocked(held->fd, part, layOut);
    int fd = open((device.Root() + "/fresh-phone").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // A second program starting at the same moment waits here until the first is done.
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return false;
        }
    }
    Held mine{&device.Root(), fd};
    Held* outer = held;
    held = &mine;
    bool done = LayOutLocked(fd, part, layOut);
    held = outer;
    close(fd);  // releases the lock
    return done;
}

}  // namespace hostce
