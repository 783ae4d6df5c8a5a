// CContactsPane: the page background over the pane's rectangle.
#include "contacts/contactspane.h"

int CContactsPane::Paint(HDC, RECT paneRect, RECT clipBox) { return PaintPaneBackground(*this, paneRect, clipBox); }
