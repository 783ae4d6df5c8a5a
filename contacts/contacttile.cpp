// The contact tile: loading a favourite's contact and picture, and drawing it.
#include "contacts/contacttile.h"

#include <hostce/win.h>

#include <algorithm>

#include "framework/qordraw.h"
#include "framework/qorstringhelper.h"
#include "pimdata/poomsession.h"

namespace {

constexpr UINT kFirstNameFormat = 0x40009;  // centre, bottom, word ellipsis
constexpr UINT kLastNameFormat = 0x40001;   // centre, word ellipsis
constexpr COLORREF kNameShadow = 0x323232;

CPoomSession* Session() {
    CPoomSession* session = CPoomSession::Instance();
    return session && session->IsInitialised() ? session : nullptr;
}

// How far the names' shadow lies right of and below them.
int ShadowOffset() {
    static const int offset = GetSystemMetrics(SM_CXICON) / 16;
    return offset;
}

void DrawName(HDC dc, const WCHAR* name, const RECT& rect, UINT format, HFONT font) {
    if (!name || !name[0]) return;
    int s = ShadowOffset();
    RECT shadow{rect.left + s, rect.top + s, rect.right + s, rect.bottom + s};
    QorDrawText(dc, name, shadow, format, font, kNameShadow, TRANSPARENT);
    QorDrawText(dc, name, rect, format, font, kWhite, TRANSPARENT);
}

// The picture's centre in the rectangle: a larger picture is cropped evenly, a smaller one sits in
// the middle at its own size (never read beyond its own pixels).
void BlitCentred(HDC dc, const RECT& rect, const CQorSurface& picture) {
    int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    int pw = picture.Width(), ph = picture.Height();
    int sx = (pw - rw) / 2, sy = (ph - rh) / 2;
    int dx = rect.left, dy = rect.top;
    if (sx < 0) dx -= sx, sx = 0;
    if (sy < 0) dy -= sy, sy = 0;
    int w = std::min(rw, pw), h = std::min(rh, ph);
    if (w > 0 && h > 0) BitBlt(dc, dx, dy, w, h, picture.dc, sx, sy, SRCCOPY);
}

}  // namespace

CContactTile::CContactTile() : m_strings(CQorStringHelper::Instance()) { m_record.Clear(); }

CContactTile::~CContactTile() { m_record.Free(); }

int CContactTile::Load(LONG oid, int column, int row, const int32_t* cellSize) {
    m_column = 0, m_row = 0;
    m_record.Free();
    m_pictureBox[0] = m_pictureBox[1] = 0;
    m_cellSize = cellSize;
    m_column = column, m_row = row;
    m_record.contactOid = oid;
    CPoomSession* session = Session();
    if (!session) return 0;
    IItem* item = session->ItemFromOid(oid);
    if (!item) return 0;
    int read = session->FillRecord(item, &m_record, FALSE, 0, 0, 0);
    item->Release();
    m_record.contactOid = oid;
    return read ? 1 : 0;
}

int CContactTile::LoadPicture() {
    CPoomSession* session = Session();
    if (!session) return 0;
    int w = m_cellSize ? m_cellSize[0] - 2 : 0, h = m_cellSize ? m_cellSize[1] - 2 : 0;
    // Decoded once for a size: until the record is read again, a later call keeps it.
    if (w > 0 && h > 0 && m_pictureBox[0] == w && m_pictureBox[1] == h) return 1;
    delete m_record.picture;
    m_record.picture = nullptr;
    m_pictureBox[0] = m_pictureBox[1] = 0;
    if (w > 0 && h > 0) {
        m_record.picture = session->PictureByOid(m_record.contactOid, w, h, 0x000000, 1);
        m_pictureBox[0] = w, m_pictureBox[1] = h;
    }
    return 1;
}

void CContactTile::SetPosition(int column, int row) { m_column = column, m_row = row; }

void CContactTile::Reset() {
    m_column = 0, m_row = 0;
    m_record.Free();
    m_pictureBox[0] = m_pictureBox[1] = 0;
}

int CContactTile::Paint(HDC dc, const RECT& given, const CQorSurface* placeholder, HFONT font, BOOL atOrigin,
                        const POINT* topLeft, BOOL withText) {
    RECT r = given;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (topLeft) r = RECT{topLeft->x, topLeft->y, topLeft->x + w, topLeft->y + h};
    if (atOrigin) r = RECT{0, 0, w, h};
    const CQorSurface* picture = m_record.picture && m_record.picture->dc ? m_record.picture : nullptr;
    if (picture) {
        if (picture->Width() < w || picture->Height() < h) QorDrawFrame(dc, r, kTileGrey, kTileGrey);
        BlitCentred(dc, r, *picture);
        if (!withText) return 1;
    } else {
        QorDrawFrame(dc, r, kTileGrey, kTileGrey);
        if (placeholder && placeholder->dc) BlitCentred(dc, r, *placeholder);
    }
    RECT upper{r.left, r.top, r.right, r.top + h / 2};
    RECT lower{r.left, r.bottom - h / 2, r.right, r.bottom};
    if (m_record.firstName || m_record.lastName) {
        DrawName(dc, m_record.firstName, upper, kFirstNameFormat, font);
        DrawName(dc, m_record.lastName, lower, kLastNameFormat, font);
        return 1;
    }
    // A contact without a first or last name shows what names it otherwise ("Taxi Central"): its
    // first word where a first name stands, the rest where a last name does.
    WCHAR shown[kContactNameChars];
    if (!CPoomSession::ShownName(shown, &m_record, 0)) return 1;
    WCHAR* rest = shown;
    while (*rest && *rest != u' ') ++rest;
    if (*rest) *rest++ = 0;
    DrawName(dc, shown, upper, kFirstNameFormat, font);
    DrawName(dc, rest, lower, kLastNameFormat, font);
    return 1;
}
