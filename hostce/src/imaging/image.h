// A decoded picture behind IImage: 32-bit top-down pixels with straight alpha, and the scaling and
// compositing the interface's calls share.
#pragma once

#include <hostce/imaging.h>
#include <memory>

#include "com/comclass.h"
#include "gdi/surface.h"

namespace hostce {

class Image final : public IImage {
public:
    // pixels: 32-bit, top-down; hasAlpha says whether the source had transparency.
    Image(std::shared_ptr<Surface> pixels, const GUID& format, bool hasAlpha);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return refs_.Add(); }
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetPhysicalDimension(SIZE* size) override;
    HRESULT STDMETHODCALLTYPE GetImageInfo(ImageInfo* info) override;
    HRESULT STDMETHODCALLTYPE SetImageFlags(UINT flags) override;
    HRESULT STDMETHODCALLTYPE Draw(HDC dc, const RECT* dstRect, const RECT* srcRect) override;
    HRESULT STDMETHODCALLTYPE GetThumbnail(UINT width, UINT height, IImage** thumbnail) override;

private:
    RefCount refs_;
    std::shared_ptr<Surface> pixels_;
    GUID format_;
    bool hasAlpha_;
};

// The source rectangle's pixels scaled to width x height by averaging the source pixels each target
// pixel covers (weighted by alpha, so transparent pixels lend no colour); null without memory.
std::shared_ptr<Surface> ScalePixels(const Surface& source, const RECT& from, int width, int height);

}  // namespace hostce
