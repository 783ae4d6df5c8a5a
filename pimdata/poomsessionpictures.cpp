// The contacts session's pictures: reading, decoding and scaling a contact's picture into a
// surface, and storing a picked file or a camera shot as a contact's picture.
#include <hostce/file.h>
#include <hostce/kernel.h>
#include <hostce/picker.h>
#include <hostce/shell.h>
#include <hostce/win.h>
#include <cstdio>
#include <memory>
#include <new>

#include "framework/qorstringhelper.h"
#include "framework/qorsurface.h"
#include "pimdata/contactpicture.h"
#include "pimdata/poomsession.h"

namespace {

// The stream access of the picture property.
constexpr DWORD kReadAccess = 0x80000000;
// kReadWriteAccess includes every bit of kReadAccess plus one more. SetPictureFromFile uses it
// because it writes the stream.
constexpr DWORD kReadWriteAccess = 0xC0000000;

// Each ComPtr owns the single reference returned by the call that filled it. Early returns then
// release every object obtained so far, in reverse order of declaration.
struct Releaser {
    void operator()(IUnknown* object) const {
        if (object) object->Release();
    }
};
template <class T>
using ComPtr = std::unique_ptr<T, Releaser>;

}  // namespace

// The item is reduced to its OID, and the picture is read through the application object in
// PictureByOid.
CQorSurface* CPoomSession::PictureOfItem(IItem* item, int boxWidth, int boxHeight, COLORREF background, int fill) {
    if (!item || boxWidth <= 0 || boxHeight <= 0) return nullptr;
    LONG oid = 0;
    if (FAILED(item->get_Oid(&oid))) return nullptr;
    return PictureByOid(oid, boxWidth, boxHeight, background, fill);
}

CQorSurface* CPoomSession::PictureByOid(LONG oid, int boxWidth, int boxHeight, COLORREF background, int fill) {
    if (!m_app || boxWidth <= 0 || boxHeight <= 0) return nullptr;
    IItem* found = nullptr;
    // The item is fetched by OID, so a contact deleted since the caller got its OID gives null
    // here.
    if (FAILED(m_app->GetItemFromOidEx(ULONG(oid), 0, &found))) return nullptr;
    ComPtr<IItem> item(found);
    IStream* opened = nullptr;
    if (FAILED(item->OpenProperty(PIMPR_PICTURE, kReadAccess, &opened)) || !opened) return nullptr;
    ComPtr<IStream> stream(opened);
    DWORD size = 0;
    // StreamSize also seeks back to the start, so the decoder reads from the first byte. An empty
    // picture returns null before any decoder is created.
    if (!StreamSize(stream.get(), &size) || size == 0) return nullptr;
    return DecodePicture(stream.get(), boxWidth, boxHeight, background, fill);
}

CQorSurface* CPoomSession::DecodePicture(IStream* stream, int boxWidth, int boxHeight, COLORREF background, int fill) {
    if (!stream || boxWidth <= 0 || boxHeight <= 0) return nullptr;
    IImagingFactory* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                                reinterpret_cast<void**>(&made))))
        return nullptr;
    ComPtr<IImagingFactory> factory(made);
    IImage* decoded = nullptr;
    if (FAILED(factory->CreateImageFromStream(stream, &decoded)) || !decoded) return nullptr;
    ComPtr<IImage> image(decoded);
    ImageInfo info{};
    if (FAILED(image->GetImageInfo(&info)) || info.Width == 0 || info.Height == 0) return nullptr;
    int width = int(info.Width), height = int(info.Height);
    // width and height start as the image's own size and are changed in place by FitPictureSize
    // for the box and fill mode. GetThumbnail then scales the image to that size.
    FitPictureSize(boxWidth, boxHeight, &width, &height, fill);
    IImage* scaled = nullptr;
    if (FAILED(image->GetThumbnail(UINT(width), UINT(height), &scaled)) || !scaled) return nullptr;
    ComPtr<IImage> thumbnail(scaled);
    return ImageToSurface(thumbnail.get(), background);
}

// The surface is sized to the image (already scaled by DecodePicture), filled with the background,
// then drawn on. On any failure the half-made surface is deleted.
CQorSurface* CPoomSession::ImageToSurface(IImage* image, COLORREF background) {
    if (!image) return nullptr;
    ImageInfo info{};
    if (FAILED(image->GetImageInfo(&info)) || info.Width == 0 || info.Height == 0) return nullptr;
    auto* surface = new (std::nothrow) CQorSurface;
    if (!surface) return nullptr;
    RECT box{0, 0, LONG(info.Width), LONG(info.Height)};
    // The background shows through the picture's transparent parts.
    if (FAILED(surface->CreateSize(nullptr, box.right, box.bottom, FALSE, TRUE, FALSE, -1)) ||
        FAILED(surface->FillRect(box, background)) || FAILED(image->Draw(surface->dc, &box, nullptr))) {
        delete surface;
        return nullptr;
    }
    return surface;
}

int CPoomSession::StreamSize(IStream* stream, DWORD* size) {
    if (!stream || !size) return 0;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    // Seeking to the end with a zero offset yields the stream's length. The second seek rewinds
    // the stream to its start for the reader.
    if (FAILED(stream->Seek(zero, STREAM_SEEK_END, &end))) return 0;
    if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return 0;
    // A length that does not fit a DWORD is reported as unmeasurable rather than cut down.
    if (end.QuadPart > 0xFFFFFFFFull) return 0;
    *size = DWORD(end.QuadPart);
    return 1;
}

HRESULT CPoomSession::SetPictureFromFile(LONG oid, const WCHAR* path) {
    if (!path || !path[0]) return E_INVALIDARG;
    IItem* found = nullptr;
    // A contact the store does not know is an error, not a success with nothing stored.
    HRESULT hr = m_app ? m_app->GetItemFromOidEx(ULONG(oid), 0, &found) : E_UNEXPECTED;
    if (FAILED(hr)) return hr;
    if (!found) return E_FAIL;
    ComPtr<IItem> item(found);
    IStream* opened = nullptr;
    // The picture stream is opened for writing and is replaced whole by the file's bytes.
    hr = item->OpenProperty(PIMPR_PICTURE, kReadWriteAccess, &opened);
    if (FAILED(hr)) return hr;
    if (!opened) return E_INVALIDARG;
    ComPtr<IStream> stream(opened);
    hr = CopyFileToStream(path, stream.get(), TRUE);
    if (FAILED(hr)) return hr;
    // The stream is committed inside CopyFileToStream before the item is saved. The result of Save
    // is what the caller gets.
    return item->Save();
}

HRESULT CPoomSession::CopyFileToStream(const WCHAR* path, IStream* stream, BOOL setSize) {
    if (!path || !stream) return E_INVALIDARG;
    // The file is opened with no sharing, so a file another program still holds open fails as
    // E_INVALIDARG.
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return E_INVALIDARG;
    HRESULT hr = S_OK;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    std::unique_ptr<BYTE[]> buffer;
    // INVALID_FILE_SIZE is an error only when GetLastError says so. That value can also be a real
    // low size word.
    if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        hr = E_FAIL;
    } else if (high != 0 || size > kPictureMaxFileBytes) {
        // A file above the cap is refused before anything reaches the stream.
        hr = E_INVALIDARG;
    } else {
        // At least one byte is allocated, so an empty file still has a buffer. An allocation
        // failure is reported as E_INVALIDARG.
        buffer.reset(new (std::nothrow) BYTE[size ? size : 1]);
        if (!buffer) hr = E_INVALIDARG;
    }
    // Setting the stream's size to the file's size first means a longer earlier picture leaves no
    // bytes behind. For example, a 5000-byte file sizes the stream to 5000, then reads, writes and
    // commits 5000 bytes.
    if (SUCCEEDED(hr) && setSize) {
        ULARGE_INTEGER wanted{};
        wanted.QuadPart = size;
        hr = stream->SetSize(wanted);
    }
    DWORD read = 0;
    if (SUCCEEDED(hr) && (!ReadFile(file, buffer.get(), size, &read, nullptr) || read != size)) hr = E_FAIL;
    // The file is closed before the stream is written, on success and failure alike.
    CloseHandle(file);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = stream->Write(buffer.get(), size, &written);
    // A short write is an error, so the item is never saved with a truncated picture.
    if (SUCCEEDED(hr) && written != size) hr = STG_E_MEDIUMFULL;
    if (SUCCEEDED(hr)) hr = stream->Commit(STGC_DEFAULT);
    return hr;
}

int CPoomSession::PickPicture(LONG oid) {
    WCHAR path[MAX_PATH] = {};
    // Any result other than S_OK from the picker, success codes included, counts as nothing
    // picked.
    if (PickPictureFile(path) != S_OK) return 0;
    return SetPictureFromFile(oid, path) == S_OK ? 1 : 0;
}

int CPoomSession::TakePicture(HWND owner, LONG oid) {
    // OIDs that name no contact (-1, 0 and 1) are refused before any store lookup. They take the
    // same beep as a contact without a file-as name.
    WCHAR* fileAs = IsContactOid(oid) ? FieldTextByOid(kFieldFileAs, oid) : nullptr;
    if (!fileAs || !fileAs[0]) {
        CQorStringHelper::Free(&fileAs);
        MessageBeep(MB_ICONHAND);
        return 0;
    }
    // The camera's screen has the task bar and the input-panel button.
    SHFullScreen(owner, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
    SHCAMERACAPTURE shot{};
    shot.cbSize = sizeof(shot);
    shot.hwndOwner = owner;
    shot.pszTitle = fileAs;
    shot.StillQuality = CAMERACAPTURE_STILLQUALITY_HIGH;
    shot.VideoTypes = 1;
    shot.Mode = CAMERACAPTURE_MODE_STILL;
    HRESULT taken = SHCameraCapture(&shot);
    // The title string is freed only after SHCameraCapture returns, because the capture uses it as
    // its title. An empty file name after the capture means no shot was saved.
    CQorStringHelper::Free(&fileAs);
    if (taken != S_OK || !shot.szFile[0]) return 0;
    // The shot is deleted only once it is the contact's picture: a contact deleted meanwhile, or a
    // store that takes no picture, keeps the file and sounds the beep.
    if (SetPictureFromFile(oid, shot.szFile) != S_OK) {
        MessageBeep(MB_ICONHAND);
        return 0;
    }
    DeleteFileW(shot.szFile);
    return 1;
}
