// Shared surfaces over sealed memfds.
#include "gdi/sharedsurface.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostce {

namespace {

constexpr int kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

bool Sane(int width, int height, int bpp) {
    return width > 0 && height > 0 && width <= kMaxSharedSide && height <= kMaxSharedSide &&
           (bpp == 16 || bpp == 24 || bpp == 32);
}

std::shared_ptr<Surface> Map(int fd, int width, int height, int bpp, int stride, bool writable) {
    size_t bytes = size_t(stride) * size_t(height);
    int protection = PROT_READ | (writable ? PROT_WRITE : 0);
    // A surface mapped to be drawn on is drawn whole (a window's first paint, what lies beneath a
    // window that shows): its pages are taken at once rather than one fault at a time.
    void* memory = mmap(nullptr, bytes, protection, MAP_SHARED | (writable ? MAP_POPULATE : 0), fd, 0);
    if (memory == MAP_FAILED) return nullptr;
    std::shared_ptr<void> keep(memory, [bytes](void* p) { munmap(p, bytes); });
    return Surface::Wrap(width, height, bpp, stride, static_cast<uint8_t*>(memory), false, std::move(keep));
}

}  // namespace

std::shared_ptr<Surface> NewSharedSurface(int width, int height, int bpp, int& fd) {
    fd = -1;
    if (!Sane(width, height, bpp)) return nullptr;
    int stride = Surface::StrideFor(width, bpp);
    int memfd = memfd_create("vesk-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memfd < 0) return nullptr;
    if (ftruncate(memfd, off_t(stride) * height) != 0 || fcntl(memfd, F_ADD_SEALS, kSizeSeals) != 0) {
        close(memfd);
        return nullptr;
    }
    auto surface = Map(memfd, width, height, bpp, stride, true);
    if (!surface) {
        close(memfd);
        return nullptr;
    }
    fd = memfd;
    return surface;
}

std::shared_ptr<Surface> MapSharedSurface(int fd, int width, int height, int bpp, int stride, bool writable) {
    if (fd < 0 || !Sane(width, height, bpp)) return nullptr;
    if (stride < Surface::StrideFor(width, bpp) || stride > Surface::StrideFor(kMaxSharedSide, 32)) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    if (info.st_size < off_t(stride) * height) return nullptr;
    // An unsealed memory could be cut short by its maker while it is mapped here.
    int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_GROW)) != (F_SEAL_SHRINK | F_SEAL_GROW)) return nullptr;
    return Map(fd, width, height, bpp, stride, writable);
}

}  // namespace hostce
