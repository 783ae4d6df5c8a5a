// The shell's picture-file picker and camera capture: each asks the person for a picture and gives
// back its phone path.
//
// Here they show nothing. A test scripts their answers through the test kit (picturescript.h); a
// person sets the answer on the device, under HKEY_LOCAL_MACHINE "Software\Hostce\Pictures":
// "PickedFile" (the phone path the picker returns) and "CameraFile" (the picture file the camera
// "takes": it is copied to the capture's path). Without an answer both cancel.
#pragma once

#include <hostce/types.h>

// The picker's request. On this host the structure keeps its natural layout; lStructSize is its
// sizeof.
struct OPENFILENAMEEX {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const WCHAR* lpstrFilter;
    WCHAR* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    WCHAR* lpstrFile;  // receives the picked path
    DWORD nMaxFile;    // characters of lpstrFile
    WCHAR* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const WCHAR* lpstrInitialDir;
    const WCHAR* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const WCHAR* lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    const WCHAR* lpTemplateName;
    DWORD dwSortOrder;
    DWORD ExFlags;
};
typedef OPENFILENAMEEX* LPOPENFILENAMEEX;

#define OFN_EXFLAG_DETAILSVIEW 0x00000001
#define OFN_EXFLAG_THUMBNAILVIEW 0x00000002

// TRUE with the path in lpstrFile; FALSE when the person cancels (the last error as the picker left
// it, which may be 0) or the request is bad (ERROR_INVALID_PARAMETER) or the path does not fit
// (ERROR_INSUFFICIENT_BUFFER).
BOOL GetOpenFileNameEx(LPOPENFILENAMEEX request);

// The camera's request.
enum CAMERACAPTURE_MODE {
    CAMERACAPTURE_MODE_STILL = 0,
    CAMERACAPTURE_MODE_VIDEOONLY = 1,
    CAMERACAPTURE_MODE_VIDEOWITHAUDIO = 2,
};
enum CAMERACAPTURE_STILLQUALITY {
    CAMERACAPTURE_STILLQUALITY_DEFAULT = 0,
    CAMERACAPTURE_STILLQUALITY_LOW = 1,
    CAMERACAPTURE_STILLQUALITY_NORMAL = 2,
    CAMERACAPTURE_STILLQUALITY_HIGH = 3,
};

struct SHCAMERACAPTURE {
    DWORD cbSize;
    HWND hwndOwner;
    WCHAR szFile[MAX_PATH];  // receives the path of the picture taken
    const WCHAR* pszInitialDir;
    const WCHAR* pszDefaultFileName;
    const WCHAR* pszTitle;
    CAMERACAPTURE_STILLQUALITY StillQuality;
    DWORD VideoTypes;
    DWORD nResolutionWidth;
    DWORD nResolutionHeight;
    DWORD nVideoTimeLimit;
    CAMERACAPTURE_MODE Mode;
};
typedef SHCAMERACAPTURE* PSHCAMERACAPTURE;

// S_OK with the JPEG written to szFile (in pszInitialDir, default "\My Documents\My Pictures", named
// pszDefaultFileName, default "IMAGE.jpg"); S_FALSE when the person cancels; E_INVALIDARG for a bad
// request or a mode other than still; the file error when the picture cannot be written.
HRESULT SHCameraCapture(PSHCAMERACAPTURE request);
