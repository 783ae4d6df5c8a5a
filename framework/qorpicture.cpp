// Picture loading from resources through the imaging factory.
#include "framework/qorpicture.h"

#include <hostce/com.h>
#include <hostce/resource.h>

namespace {

// Made on the first load and kept for the rest of the process.
IImagingFactory* factory = nullptr;

HRESULT EnsureFactory() {
    if (factory) return S_OK;
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (FAILED(hr)) return hr;
    void* made = nullptr;
    CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory, &made);
    factory = static_cast<IImagingFactory*>(made);
    return factory ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT QorLoadImage(UINT id, HINSTANCE instance, IImage** image) {
    if (!image) return E_INVALIDARG;
    *image = nullptr;
    // Resource ids are 16 bits: a larger one would name another picture once cut to a word.
    if (!instance || !id || id > 0xFFFF) return E_INVALIDARG;
    HRESULT hr = EnsureFactory();
    if (FAILED(hr)) return hr;
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), u"GIF");
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = resource ? SizeofResource(instance, resource) : 0;
    if (!bytes || !size) return E_OUTOFMEMORY;
    hr = factory->CreateImageFromBuffer(bytes, size, BufferDisposalFlagNone, image);
    if (SUCCEEDED(hr) && !*image) hr = E_FAIL;
    return hr;
}

HRESULT QorLoadGif(CQorSurface* surface, UINT id, HWND window, HINSTANCE instance, BOOL asDib) {
    if (!surface || !window) return E_INVALIDARG;
    IImage* image = nullptr;
    HRESULT hr = QorLoadImage(id, instance, &image);
    if (FAILED(hr)) return hr;
    ImageInfo info{};
    hr = image->GetImageInfo(&info);
    if (SUCCEEDED(hr))
        hr = QorDecodeImage(surface, window, asDib, int(info.Width), int(info.Height), info.PixelFormat, image);
    image->Release();
    return hr;
}

namespace {

// A surface at the picture's size: a DIB (24 bits) when asked or when the picture has alpha, else a
// bitmap compatible with the reference.
HRESULT MakeSurface(CQorSurface* surface, HDC reference, BOOL asDib, int width, int height, PixelFormat format) {
    bool dib = asDib || (format & PixelFormatAlpha) != 0;
    return surface->CreateSize(reference, width, height, FALSE, dib, FALSE, dib ? 24 : -1);
}

// Fills a surface made at the picture's size: the picture on black, the mask from a second render
// on white, then 16 bits on a 16-bit display.
HRESULT RenderInto(CQorSurface* surface, int width, int height, PixelFormat format, IImage* image, const RECT* part) {
    RECT whole{0, 0, width, height};
    surface->FillRect(whole, 0x000000);
    HRESULT hr = image->Draw(surface->dc, &whole, part);
    CQorSurface onWhite;
    if (SUCCEEDED(hr) && (format & PixelFormatAlpha) != 0) {
        hr = onWhite.CreateSize(surface->dc, width, height, FALSE, TRUE, FALSE, 24);
        if (SUCCEEDED(hr)) {
            onWhite.FillRect(whole, 0xFFFFFF);
            hr = image->Draw(onWhite.dc, &whole, part);
        }
        if (SUCCEEDED(hr)) hr = surface->AlphaFromTwoRenders(onWhite);
    }
    if (SUCCEEDED(hr) && QorDisplayBpp() == 16) hr = surface->ConvertDepth(16);
    return hr;
}

}  // namespace

HRESULT QorDecodeImage(CQorSurface* surface, HWND window, BOOL asDib, int width, int height, PixelFormat format,
                       IImage* image, const RECT* part) {
    if (!surface || !image) return E_INVALIDARG;
    HDC windowDc = GetDC(window);
    HRESULT hr = MakeSurface(surface, windowDc, asDib, width, height, format);
    ReleaseDC(window, windowDc);
    if (FAILED(hr)) return hr;
    return RenderInto(surface, width, height, format, image, part);
}

HRESULT QorDecodeImageWithDc(CQorSurface* surface, HDC reference, BOOL asDib, int width, int height,
                             PixelFormat format, IImage* image, const RECT* part) {
    if (!surface || !reference || !image) return E_INVALIDARG;
    HRESULT hr = MakeSurface(surface, reference, asDib, width, height, format);
    if (FAILED(hr)) return hr;
    return RenderInto(surface, width, height, format, image, part);
}
