// The imaging factory on any bytes, as a contact's picture file or a picture resource reaches it:
// decoded, measured, drawn into a screen-sized surface and scaled to a tile.
#include <hostce/com.h>
#include <hostce/gdi.h>
#include <hostce/imaging.h>

#include <cstddef>
#include <cstdint>

#include "tempdevice.h"

namespace {

struct Phone {
    hostce::test::TempDevice device;
    IImagingFactory* factory = nullptr;
    HDC dc = nullptr;
    Phone() {
        CoInitializeEx(nullptr, 0);
        CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                         reinterpret_cast<void**>(&factory));
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, CreateCompatibleBitmap(dc, 240, 320));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Phone* phone = new Phone;
    if (!phone->factory) return 0;
    IImage* image = nullptr;
    if (FAILED(phone->factory->CreateImageFromBuffer(data, UINT(size), BufferDisposalFlagNone, &image)) || !image)
        return 0;
    ImageInfo info{};
    image->GetImageInfo(&info);
    RECT screen{0, 0, 240, 320};
    image->Draw(phone->dc, &screen, nullptr);
    IImage* tile = nullptr;
    if (SUCCEEDED(image->GetThumbnail(48, 48, &tile)) && tile) {
        tile->Draw(phone->dc, &screen, nullptr);
        tile->Release();
    }
    image->Release();
    return 0;
}
