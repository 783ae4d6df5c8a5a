// The rectangle calls, over the stand-in's own rectangle arithmetic.
#include <hostce/win.h>

#include "core/rect.h"

BOOL PtInRect(const RECT* rect, POINT point) {
    // Right and bottom edges are excluded, so {0,0,10,10} holds (9,9) but not (10,10).
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL IntersectRect(LPRECT destination, const RECT* first, const RECT* second) {
    if (!destination || !first || !second) return FALSE;
    RECT cut = hostce::Intersect(*first, *second);
    bool meets = !hostce::IsEmpty(cut);
    *destination = meets ? cut : RECT{};
    return meets;
}

BOOL UnionRect(LPRECT destination, const RECT* first, const RECT* second) {
    if (!destination || !first || !second) return FALSE;
    RECT both = hostce::Union(*first, *second);
    bool some = !hostce::IsEmpty(both);
    *destination = some ? both : RECT{};
    return some;
}

// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* rect) { return !rect || hostce::IsEmpty(*rect); }

BOOL EqualRect(const RECT* first, const RECT* second) {
    return first && second && hostce::SameRect(*first, *second);
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = hostce::Shifted(*rect, dx, dy);
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = RECT{rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
    return TRUE;
}
