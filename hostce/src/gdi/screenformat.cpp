// The screen format setting, kept in the device directory so every program of the device sees it.
#include "gdi/screenformat.h"

#include <algorithm>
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
            format_ = read;
        std::fclose(file);
    }
}

ScreenFormat ScreenSettings::Get() {
    std::lock_guard lock(mutex_);
    return format_;
}

void ScreenSettings::Set(const ScreenFormat& format) {
    std::lock_guard lock(mutex_);
    format_ = format;
}

int TaskBarHeight(int width, int height) {
    // The screen's profile: icons of 32 on the small screens, of 64 (and everything twice as
    // large) on the others.
    int scale = std::min(width, height) <= 240 ? 1 : 2;
    return 26 * scale;
}

ScreenFormat CurrentScreenFormat() { return Device::Current()->Service<ScreenSettings>().Get(); }

void UseScreenFormat(const ScreenFormat& format) { Device::Current()->Service<ScreenSettings>().Set(format); }

void SetScreenFormat(const ScreenFormat& format) {
    auto device = Device::Current();
    if (FILE* file = std::fopen(SettingPath(*device).c_str(), "we")) {
        std::fprintf(file, "%dx%dx%d\n", format.width, format.height, format.bpp);
        std::fclose(file);
    }
    device->Service<ScreenSettings>().Set(format);
}

}  // namespace hostce
