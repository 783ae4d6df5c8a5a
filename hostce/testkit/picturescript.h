// Scripted answers of the shell's picture-file picker and camera for a test: what the person
// "picks" or "shoots", or a cancel; and the requests the program made.
#pragma once

#include <hostce/types.h>
#include <functional>
#include <string>
#include <vector>

namespace hostce::test {

class PictureScript {
public:
    // Starts with no answers and no requests; the destructor forgets both again.
    PictureScript();
    ~PictureScript();
    PictureScript(const PictureScript&) = delete;
    PictureScript& operator=(const PictureScript&) = delete;

    // The next picker call picks this phone path.
    void Pick(const std::u16string& path);
    // The next picker call is cancelled, leaving this last error (0 as the phone's picker does).
    void CancelPick(DWORD lastError = 0);
    // The next camera call takes this picture file (a phone path): it is copied to the capture's
    // path. meanwhile, when given, runs while the camera's screen is up (another program's change).
    void Shoot(const std::u16string& picture, std::function<void()> meanwhile = {});
    void CancelShot();

    int PickerRequests() const;
    int CameraRequests() const;
    // The ExFlags of the last picker request (0 without one).
    DWORD LastPickerFlags() const;
};

}  // namespace hostce::test
