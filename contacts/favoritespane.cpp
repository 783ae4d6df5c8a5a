// CFavoritesPane: the page background over the pane's rectangle.
#include "contacts/favoritespane.h"

int CFavoritesPane::Paint(HDC, RECT paneRect, RECT clipBox) { return PaintPaneBackground(*this, paneRect, clipBox); }
