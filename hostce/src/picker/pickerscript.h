// The answers the picture-file picker and the camera give, when a test scripts them, and the
// requests they were asked.
#pragma once

#include <hostce/types.h>
#include <functional>
#include <string>
#include <vector>

namespace hostce {

enum class PictureSource { Picker, Camera };

struct PictureAnswer {
    bool cancel = false;
    std::u16string path;  // picker: the path picked; camera: the picture file the shot copies
    DWORD lastError = 0;  // picker: the last error a cancel leaves
    std::function<void()> meanwhile;  // camera: what happens while the person takes the shot
};

struct PictureRequest {
    PictureSource source = PictureSource::Picker;
    HWND owner = nullptr;
    DWORD flags = 0;  // picker: ExFlags; camera: the mode
};

// Scripted answers are taken first in, first out, per source; without one the device setting
// answers.
void PushPictureAnswer(PictureSource source, PictureAnswer answer);
// Forgets the answers and the requests.
void ResetPictureScript();
std::vector<PictureRequest> PictureRequests();

}  // namespace hostce
