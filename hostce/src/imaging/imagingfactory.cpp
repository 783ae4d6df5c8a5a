// The imaging factory: its class and interface ids, its registration with COM, and pictures made
// from buffers, streams and files (PNG through libpng, JPEG through libjpeg).
#include <hostce/file.h>
#include <hostce/imaging.h>
#include <hostce/kernel.h>
#include <cstdio>
#include <new>
#include <string>

#include "com/comclass.h"
#include "core/boundary.h"
#include "gdi/png.h"
#include "imaging/image.h"
#include "imaging/jpeg.h"

const CLSID CLSID_ImagingFactory = {0x327ABDA8, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IImagingFactory = {0x327ABDA7, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const IID IID_IImage = {0x327ABDA9, 0x072B, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatPNG = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatJPEG = {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

namespace hostce {

namespace {

// The most bytes a picture file may have; anything larger is refused before it is read.
constexpr uint64_t kMaxPictureBytes = 64ull * 1024 * 1024;

// The side limit is checked from the file's header, before pixel memory is taken; a file that
// passes it but does not decode is E_FAIL.
HRESULT DecodeBytes(const uint8_t* bytes, size_t size, IImage** image) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::shared_ptr<Surface> pixels;
    GUID format{};
    bool alpha = false;
    if (size >= 8 && std::equal(kPng, kPng + 8, bytes)) {
        format = ImageFormatPNG;
        // The width and height sit at bytes 16 to 23 of the header chunk.
        if (size >= 24) {
            auto be = [&](size_t at) {
                return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                       bytes[at + 3];
            };
            if (be(16) > HOSTCE_IMAGING_MAX_SIDE || be(20) > HOSTCE_IMAGING_MAX_SIDE) return E_INVALIDARG;
        }
        pixels = DecodePng(bytes, size, HOSTCE_IMAGING_MAX_SIDE, &alpha);
    } else if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        format = ImageFormatJPEG;
        bool tooLarge = false;
        pixels = DecodeJpeg(bytes, size, HOSTCE_IMAGING_MAX_SIDE, &tooLarge);
        if (tooLarge) return E_INVALIDARG;
    } else {
        return E_FAIL;
    }
    if (!pixels) return E_FAIL;
    auto* made = new (std::nothrow) Image(std::move(pixels), format, alpha);
    if (!made) return E_OUTOFMEMORY;
    *image = made;
    return S_OK;
}

class ImagingFactory final : public IImagingFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IImagingFactory)
            return Give(static_cast<IImagingFactory*>(this), object);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = refs_.Drop();
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE CreateImageFromStream(IStream* stream, IImage** image) override {
        if (!image) return E_POINTER;
        *image = nullptr;
        if (!stream) return E_INVALIDARG;
        // The rest of the stream from where it stands, read in pieces so a stream that cannot tell
        // its size works too.
        std::string bytes;
        char piece[16384];
        for (;;) {
            ULONG got = 0;
            HRESULT hr = stream->Read(piece, sizeof piece, &got);
            if (FAILED(hr)) return hr;
            if (got == 0) break;
            if (bytes.size() + got > kMaxPictureBytes) return E_INVALIDARG;
            HRESULT added = ComGuarded([&] {
                bytes.append(piece, got);
                return S_OK;
            });
            if (FAILED(added)) return added;
            if (hr == S_FALSE) break;
        }
        return DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
    }

    HRESULT STDMETHODCALLTYPE CreateImageFromFile(const WCHAR* filename, IImage** image) override {
        if (!image) return E_POINTER;
        *image = nullptr;
        if (!filename) return E_INVALIDARG;
        FILE* file = _wfopen(filename, u"rb");
        if (!file) return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_FILE_NOT_FOUND);
        std::string bytes;
        char piece[16384];
        size_t got = 0;
        HRESULT hr = S_OK;
        while ((got = fread(piece, 1, sizeof piece, file)) > 0) {
            if (bytes.size() + got > kMaxPictureBytes) {
                hr = E_INVALIDARG;
                break;
            }
            hr = ComGuarded([&] {
                bytes.append(piece, got);
                return S_OK;
            });
            if (FAILED(hr)) break;
        }
        fclose(file);
        if (FAILED(hr)) return hr;
        return DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image);
    }

    HRESULT STDMETHODCALLTYPE CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal,
                                                    IImage** image) override {
        if (!image) return E_POINTER;
        *image = nullptr;
        if (!buffer || size == 0) return E_INVALIDARG;
        // The pixels are decoded at once, so the buffer is no longer needed when this returns.
        HRESULT hr = DecodeBytes(static_cast<const uint8_t*>(buffer), size, image);
        if (disposal == BufferDisposalFlagGlobalFree) LocalFree(const_cast<void*>(buffer));
        return hr;
    }

private:
    RefCount refs_;
};

HRESULT CreateFactory(REFIID riid, void** object) {
    auto* factory = new (std::nothrow) ImagingFactory;
    if (!factory) return E_OUTOFMEMORY;
    HRESULT hr = factory->QueryInterface(riid, object);
    factory->Release();
    return hr;
}

// The class id and its registration share this file, so a program that names the class has it.
const bool registered = RegisterComClass(CLSID_ImagingFactory, CreateFactory);

}  // namespace

}  // namespace hostce
