// The phone's imaging factory: pictures decoded from files, buffers and streams (PNG and JPEG),
// their size and pixel format, thumbnails of an exact size, and drawing into a device context.
#pragma once

#include <hostce/com.h>
#include <hostce/types.h>

// The largest side a picture may have, decoded or asked for as a thumbnail.
#define HOSTCE_IMAGING_MAX_SIDE 4096

// Pixel formats: the bits per pixel in bits 8 to 15, flags above.
typedef DWORD PixelFormat;
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormatAlpha 0x00040000
#define PixelFormatPAlpha 0x00080000
#define PixelFormatUndefined 0
#define PixelFormat16bppRGB565 0x00021005
#define PixelFormat24bppRGB 0x00021808
#define PixelFormat32bppRGB 0x00022009
#define PixelFormat32bppARGB 0x0026200A

// ImageInfo.Flags.
#define ImageFlagsNone 0
#define ImageFlagsHasAlpha 0x0002
#define ImageFlagsColorSpaceRGB 0x0010
#define ImageFlagsHasRealPixelSize 0x2000

struct ImageInfo {
    GUID RawDataFormat;  // ImageFormatPNG or ImageFormatJPEG
    ::PixelFormat PixelFormat;
    UINT Width;
    UINT Height;
    UINT TileWidth;
    UINT TileHeight;
    double Xdpi;
    double Ydpi;
    UINT Flags;
};

// What the factory does with a buffer it was given once the image no longer needs it.
enum BufferDisposalFlag {
    BufferDisposalFlagNone = 0,
    BufferDisposalFlagGlobalFree = 1,
    BufferDisposalFlagVirtualFree = 2,
};

// A decoded picture. Draw scales the source rectangle (the whole picture when null; in units of
// 0.01 mm on the phone, in pixels here) to the destination rectangle and composites it over what the
// device context holds, so transparent parts leave it as it was.
struct IImage : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPhysicalDimension(SIZE* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImageInfo(ImageInfo* info) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetImageFlags(UINT flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Draw(HDC dc, const RECT* dstRect, const RECT* srcRect) = 0;
    // A new picture of exactly width x height, scaled from this one.
    virtual HRESULT STDMETHODCALLTYPE GetThumbnail(UINT width, UINT height, IImage** thumbnail) = 0;
};

// Data that is neither PNG nor JPEG, or does not decode, fails with E_FAIL and no image; a picture
// with a side above HOSTCE_IMAGING_MAX_SIDE, or a file above 64 MB, with E_INVALIDARG.
struct IImagingFactory : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateImageFromStream(IStream* stream, IImage** image) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateImageFromFile(const WCHAR* filename, IImage** image) = 0;
    // The bytes are copied; with BufferDisposalFlagGlobalFree the buffer is then freed with
    // LocalFree (GlobalFree is the same heap on the phone).
    virtual HRESULT STDMETHODCALLTYPE CreateImageFromBuffer(const void* buffer, UINT size,
                                                            BufferDisposalFlag disposalFlag, IImage** image) = 0;
};

extern const CLSID CLSID_ImagingFactory;
extern const IID IID_IImagingFactory;
extern const IID IID_IImage;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatJPEG;
