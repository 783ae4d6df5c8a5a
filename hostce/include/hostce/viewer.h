// The device process's viewer: an SDL window showing the phone's screen with the phone's keys
// beside it. Only the device command line links it.
#pragma once

namespace hostce {

// From now on a device process started in this process shows its screen in a viewer window and
// plays the phone's sounds on the audio device; the device runs headless when no window can be
// made after all, and records its sounds only when there is no audio device.
void InstallDeviceViewer();

}  // namespace hostce
