// The two free helpers of contact pictures: the size a picture is scaled to for a box, and the
// picture-file picker.
#pragma once

#include <hostce/types.h>

// The largest side of a picture the suite decodes or stores; the imaging factory's own limit.
inline constexpr int kPictureMaxSide = 4096;
// The largest picture file stored as a contact's picture.
inline constexpr DWORD kPictureMaxFileBytes = 8u * 1024 * 1024;

// Scales width x height (in and out) for the box: fill 1 the picture covers the box (scaled by
// the larger of the two ratios), 0 the picture fits inside it, however thin it is. Each side stays
// between 1 and kPictureMaxSide.
void FitPictureSize(int boxWidth, int boxHeight, int* width, int* height, int fill);

// Opens the shell's picture-file picker (thumbnail view) into path, which holds MAX_PATH
// characters. 0 when a file was picked; otherwise the error as an HRESULT (E_FAIL when the picker
// left no error); E_OUTOFMEMORY for a null buffer.
HRESULT PickPictureFile(WCHAR* path);
