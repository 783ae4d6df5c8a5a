// Whole-file reads and writes.
#include "device/hostfile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace hostce {

namespace {

bool WriteWhole(const std::string& path, const std::string& bytes) {
    // EINTR is retried. A write error or a zero-byte write stops the loop. Success needs every
    // byte written and a clean close, since close can report a delayed write error.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return close(fd) == 0 && done == bytes.size();
}

}  // namespace

bool ReplaceHostFile(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".new";
    // On failure the ".new" file is removed, so none is left next to the old file.
    if (!WriteWhole(temporary, bytes) || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string ReadWholeFd(int fd) {
    std::string text;
    char buffer[1024];
    off_t at = 0;
    for (;;) {
        // pread reads from an explicit offset, so the descriptor's position never moves. An error
        // ends the loop and keeps what was read so far.
        ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, size_t(n));
        at += n;
    }
    return text;
}

void ForEachNameValue(const std::string& text,
                      const std::function<void(const std::string& name, const std::string& value)>& take) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // The split is at the first '=', so "a=b=c" gives name "a" and value "b=c", and "=x" gives
        // an empty name. The test eq < end ignores an '=' that lies on a later line.
        size_t eq = text.find('=', start);
        if (eq < end) take(text.substr(start, eq - start), text.substr(eq + 1, end - eq - 1));
        start = end + 1;
    }
}

}  // namespace hostce
