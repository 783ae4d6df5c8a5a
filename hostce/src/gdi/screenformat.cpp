// The screen format setting, kept in the device directory so every program of the device sees it.
#include "gdi/screenformat.h"

#include <cstdio>

#include "device/device.h"

namespace hostce {

namespace {

std::string SettingPath(const Device& device) { return device.Root() + "/screen"; }

}  // namespace

ScreenSettings::ScreenSettings(Device& device) {
    if (FILE* file = std::fopen(SettingPath(device).c_str(), "re")) {
        ScreenFormat read;
        if (std::fscanf(file, "%dx%dx%d", &read.width, &read.height, &read.bpp) == 3 && read.width > 0 &&
            read.height > 0 && read.bpp > 0)
            format = read;
        std::fclose(file);
    }
}

ScreenFormat CurrentScreenFormat() { return Device::Current()->Service<ScreenSettings>().format; }

void SetScreenFormat(const ScreenFormat& format) {
    auto device = Device::Current();
    if (FILE* file = std::fopen(SettingPath(*device).c_str(), "we")) {
        std::fprintf(file, "%dx%dx%d\n", format.width, format.height, format.bpp);
        std::fclose(file);
    }
    device->Service<ScreenSettings>().format = format;
}

}  // namespace hostce
