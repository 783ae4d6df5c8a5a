// CHistoryPane: the page background over the pane's rectangle.
#include "contacts/historypane.h"

int CHistoryPane::Paint(HDC, RECT paneRect, RECT clipBox) { return PaintPaneBackground(*this, paneRect, clipBox); }
