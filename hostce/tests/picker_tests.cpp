// The picture-file picker and camera stand-ins: scripted answers, the device setting, cancels.
#include <devicetest.h>
#include <gtest/gtest.h>
#include <hostce/crt.h>
#include <hostce/file.h>
#include <hostce/kernel.h>
#include <hostce/picker.h>
#include <hostce/reg.h>
#include <hostce/win.h>
#include <picturescript.h>
#include <testpictures.h>
#include <testwindow.h>

#include <string>

using namespace hostce::test;

namespace {

// The fixture's PictureScript holds queued answers that the picker and camera calls use up in
// order.
class PickerTest : public DeviceTest {
protected:
    // Fills only the size, the buffer, its capacity in characters (MAX_PATH by default) and the
    // thumbnail flag; all other fields stay zero.
    BOOL Pick(WCHAR* path, DWORD capacity = MAX_PATH) {
        OPENFILENAMEEX request{};
        request.lStructSize = sizeof request;
        request.lpstrFile = path;
        request.nMaxFile = capacity;
        request.ExFlags = OFN_EXFLAG_THUMBNAILVIEW;
        return GetOpenFileNameEx(&request);
    }
    // Writes a REG_SZ setting whose byte count includes the terminator, so "\card\me.jpg" (12
    // characters) is stored as 26 bytes.
    void SetDevice(const WCHAR* name, const WCHAR* value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Hostce\\Pictures", 0, nullptr, 0, 0, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       DWORD((wcslen(value) + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    PictureScript script;
};

// Queued answers come first and in order: a pick fills the path and a cancel fails with the given
// error. Once the queue is empty, the PickedFile setting answers, and an empty setting acts as a
// cancel. All four requests are counted.
TEST_F(PickerTest, ScriptedAnswersComeInOrderThenTheDeviceSettingThenACancel) {
    script.Pick(u"\\My Documents\\a.png");
    script.CancelPick(ERROR_CANCELLED);
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(Pick(path));
    EXPECT_EQ(std::u16string(path), u"\\My Documents\\a.png");
    EXPECT_EQ(script.LastPickerFlags(), DWORD(OFN_EXFLAG_THUMBNAILVIEW));
    EXPECT_FALSE(Pick(path));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));

    SetDevice(u"PickedFile", u"\\card\\me.jpg");
    ASSERT_TRUE(Pick(path));
    EXPECT_EQ(std::u16string(path), u"\\card\\me.jpg");
    SetDevice(u"PickedFile", u"");
    // Setting 5 first shows that a cancel from the setting resets the last error to 0 rather than
    // leaving an old value.
    SetLastError(5);
    EXPECT_FALSE(Pick(path));
    EXPECT_EQ(GetLastError(), 0u);  // the phone's picker leaves no error on a cancel
    EXPECT_EQ(script.PickerRequests(), 4);
}

// The picker's and the camera's screens take the front from the window that opens them and give it
// back when they end, so that window hears both (a page hides the task bar again on its activation).
std::string activations;
// Each deactivation appends "-" and each activation appends "+", so "-+" means the opener lost the
// front and got it back exactly once.
LRESULT CALLBACK OpenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE) activations += LOWORD(wParam) == WA_INACTIVE ? "-" : "+";
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(PickerTest, ThePickerAndTheCameraTakeTheFrontAndGiveItBackToTheirOpener) {
    HWND opener = MakeTestWindow(OpenerProc, u"OpenerClass", u"Opener", 0, 0, 100, 100);
    ASSERT_TRUE(opener);
    SetForegroundWindow(opener);
    activations.clear();
    WCHAR path[MAX_PATH] = {};
    // Even a cancelled pick takes the front and gives it back.
    script.CancelPick();
    EXPECT_FALSE(Pick(path));
    EXPECT_EQ(activations, "-+") << "the picker";
    EXPECT_EQ(GetForegroundWindow(), opener);

    activations.clear();
    std::string jpeg = JpegBytes(4, 4, [](int, int) { return RGB(10, 20, 30); });
    ASSERT_TRUE(WritePhoneFile(u"\\shot.jpg", jpeg));
    HWND frontWhileShooting = nullptr;
    // The callback runs while the shot is being taken and records the window in front at that
    // moment.
    script.Shoot(u"\\shot.jpg", [&] { frontWhileShooting = GetForegroundWindow(); });
    SHCAMERACAPTURE shot{};
    shot.cbSize = sizeof shot;
    shot.hwndOwner = opener;
    shot.Mode = CAMERACAPTURE_MODE_STILL;
    EXPECT_EQ(SHCameraCapture(&shot), S_OK);
    EXPECT_NE(frontWhileShooting, opener) << "the camera's screen is in front while it runs";
    EXPECT_NE(frontWhileShooting, nullptr);
    EXPECT_EQ(activations, "-+") << "the camera";
    EXPECT_EQ(GetForegroundWindow(), opener);
    DestroyWindow(opener);
}

TEST_F(PickerTest, PathLongerThanTheBufferIsRefused) {
    // "\a\long.png" is 11 characters plus a terminator, which does not fit in 8, so the pick fails
    // with ERROR_INSUFFICIENT_BUFFER.
    script.Pick(u"\\a\\long.png");
    WCHAR path[8] = {};
    EXPECT_FALSE(Pick(path, 8));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // A zeroed request, with lStructSize of 0, is refused with ERROR_INVALID_PARAMETER.
    OPENFILENAMEEX bad{};
    EXPECT_FALSE(GetOpenFileNameEx(&bad));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The queued shot copies the picture into My Pictures as IMAGE.jpg and returns S_OK; the queued
// cancel then gives S_FALSE. The video-only request is refused with E_INVALIDARG and is not
// counted, so the camera count stays at 2.
TEST_F(PickerTest, CameraShotCopiesThePictureIntoTheCaptureFolder) {
    std::string jpeg = JpegBytes(4, 4, [](int, int) { return RGB(10, 20, 30); });
    ASSERT_TRUE(WritePhoneFile(u"\\shot.jpg", jpeg));
    script.Shoot(u"\\shot.jpg");
    script.CancelShot();
    SHCAMERACAPTURE request{};
    request.cbSize = sizeof request;
    ASSERT_EQ(SHCameraCapture(&request), S_OK);
    EXPECT_EQ(std::u16string(request.szFile), u"\\My Documents\\My Pictures\\IMAGE.jpg");
    EXPECT_NE(GetFileAttributesW(request.szFile), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(SHCameraCapture(&request), S_FALSE);
    request.Mode = CAMERACAPTURE_MODE_VIDEOONLY;
    EXPECT_EQ(SHCameraCapture(&request), E_INVALIDARG);
    EXPECT_EQ(script.CameraRequests(), 2);
}

}  // namespace
