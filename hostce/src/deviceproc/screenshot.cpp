// The composed screen of the running device process, read over its shared memory.
#include <hostce/deviceprocess.h>

#include <unistd.h>

#include "core/wire.h"
#include "device/device.h"
#include "gdi/png.h"
#include "gdi/sharedsurface.h"

namespace hostce {

bool SaveDeviceScreenshot(const std::string& path) {
    int fd = wire::ConnectToDevice(Device::Current()->Root());
    if (fd < 0) return false;
    std::vector<uint8_t> reply;
    int screenFd = -1;
    bool asked =
        wire::SendFrame(fd, wire::Writer(wire::Kind::ScreenPixels, 1)) && wire::ReceiveFrame(fd, reply, screenFd);
    close(fd);
    if (!asked || screenFd < 0) {
        if (screenFd >= 0) close(screenFd);
        return false;
    }
    wire::Reader in(reply.data(), reply.size());
    int width = int(in.U32()), height = int(in.U32()), stride = int(in.U32()), bpp = int(in.U32());
    auto screen = in.ok() && in.kind() == wire::Kind::Reply
                      ? MapSharedSurface(screenFd, width, height, bpp, stride, false)
                      : nullptr;
    close(screenFd);
    return screen && SavePng(*screen, path);
}

}  // namespace hostce
