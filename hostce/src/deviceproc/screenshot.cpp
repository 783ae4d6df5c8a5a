// The composed screen of the running device process, read over its shared memory.
#include <hostce/deviceprocess.h>

#include <unistd.h>

#include <cstring>

#include "core/wire.h"
#include "core/wireframes.h"
#include "device/device.h"
#include "gdi/png.h"
#include "gdi/sharedsurface.h"

namespace hostce {

// One request on a fresh device connection; the reply brings the screen's memfd, which is mapped
// at the size, depth and stride the reply states. Null when the device cannot be reached, gives no
// descriptor, or the reply does not read.
std::shared_ptr<Surface> MapDeviceScreen() {
    int fd = wire::ConnectToDevice(Device::Current()->Root());
    if (fd < 0) return nullptr;
    std::vector<uint8_t> reply;
    int screenFd = -1;
    bool answered =
        wire::SendFrame(fd, wire::Write(wire::ScreenPixels{}, 1)) && wire::ReceiveFrame(fd, reply, screenFd);
    close(fd);
    std::shared_ptr<Surface> shared;
    if (answered && screenFd >= 0) {
        wire::ScreenPixels::Answer pixels;
        if (wire::ReadReply(reply, pixels))
            shared = MapSharedSurface(screenFd, int(pixels.width), int(pixels.height), int(pixels.bpp),
                                      int(pixels.stride), false);
    }
    // The descriptor is closed on every path, whether or not the mapping succeeded.
    if (screenFd >= 0) close(screenFd);
    return shared;
}

// Only width times bytes-per-pixel of each row is copied, so any stride padding is dropped. The
// copy stays as it is while the live screen changes.
std::shared_ptr<Surface> CopyDeviceScreen() {
    auto shared = MapDeviceScreen();
    if (!shared) return nullptr;
    auto copy = Surface::Allocate(shared->width, shared->height, shared->bpp, false);
    if (!copy) return nullptr;
    size_t rowBytes = size_t(shared->width) * size_t(shared->BytesPerPixel());
    for (int y = 0; y < shared->height; ++y) std::memcpy(copy->Row(y), shared->Row(y), rowBytes);
    return copy;
}

// False when the screen cannot be had or the PNG is not written.
bool SaveDeviceScreenshot(const std::string& path) {
    auto screen = CopyDeviceScreen();
    return screen && SavePng(*screen, path);
}

}  // namespace hostce
