// The picture script over the picker's own script queue.
#include "picturescript.h"

#include "picker/pickerscript.h"

namespace hostce::test {

// Constructor and destructor both reset the picker's shared script queue, so answers and requests
// left over never reach the next test; two PictureScripts alive at once share that one queue.
PictureScript::PictureScript() { ResetPictureScript(); }
PictureScript::~PictureScript() { ResetPictureScript(); }

void PictureScript::Pick(const std::u16string& path) {
    // Picker answers are queued under the Picker source and camera ones under Camera; the first
    // PictureAnswer field marks a cancel, whose path is then empty.
    PushPictureAnswer(PictureSource::Picker, PictureAnswer{false, path, 0});
}
void PictureScript::CancelPick(DWORD lastError) {
    PushPictureAnswer(PictureSource::Picker, PictureAnswer{true, {}, lastError});
}
// meanwhile is moved into the queued answer.
void PictureScript::Shoot(const std::u16string& picture, std::function<void()> meanwhile) {
    PushPictureAnswer(PictureSource::Camera, PictureAnswer{false, picture, 0, std::move(meanwhile)});
}
// A cancelled shot always carries last error 0, unlike CancelPick.
void PictureScript::CancelShot() { PushPictureAnswer(PictureSource::Camera, PictureAnswer{true, {}, 0}); }

namespace {
// Counts every recorded request of the given source; the bool comparison adds 1 or 0.
int CountOf(PictureSource source) {
    int n = 0;
    for (const auto& request : PictureRequests()) n += request.source == source;
    return n;
}
}  // namespace

int PictureScript::PickerRequests() const { return CountOf(PictureSource::Picker); }
int PictureScript::CameraRequests() const { return CountOf(PictureSource::Camera); }
// Keeps the flags of the last picker request seen, so a later camera request does not hide them; 0
// when there is no picker request.
DWORD PictureScript::LastPickerFlags() const {
    DWORD flags = 0;
    for (const auto& request : PictureRequests())
        if (request.source == PictureSource::Picker) flags = request.flags;
    return flags;
}

}  // namespace hostce::test
