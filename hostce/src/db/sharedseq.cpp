// The shared sequence number: one 64-bit word at the start of a mapped file, read and raised
// atomically by every process that maps it.
#include "db/sharedseq.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace hostce {

static_assert(std::atomic_ref<int64_t>::is_always_lock_free, "the word is shared between processes");

SharedSeq::SharedSeq(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat info {};
    // A file shorter than the word (new, or cut by someone) grows with zeros: a number of 0 only
    // makes readers look at the database once more.
    if (fstat(fd, &info) == 0 && (info.st_size >= off_t(sizeof(int64_t)) || ftruncate(fd, sizeof(int64_t)) == 0)) {
        void* map = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) word_ = static_cast<int64_t*>(map);
    }
    close(fd);
}

SharedSeq::~SharedSeq() {
    if (word_) munmap(word_, sizeof(int64_t));
}

int64_t SharedSeq::Load() const {
    if (!word_) return -1;
    return std::atomic_ref<int64_t>(*word_).load(std::memory_order_acquire);
}

void SharedSeq::Raise(int64_t seq) {
    if (!word_) return;
    std::atomic_ref<int64_t> word(*word_);
    int64_t seen = word.load(std::memory_order_relaxed);
    while (seen < seq && !word.compare_exchange_weak(seen, seq, std::memory_order_acq_rel)) {
    }
}

}  // namespace hostce
