// CHistoryPane: the page background over the pane's rectangle.
#include "contacts/historypane.h"

namespace {

CHistoryPane* historyPane = nullptr;

}  // namespace

CQorTouchList* HistoryItems() { return historyPane; }

CHistoryPane::CHistoryPane() { historyPane = this; }

CHistoryPane::~CHistoryPane() {
    if (historyPane == this) historyPane = nullptr;
    Clear();
}

int CHistoryPane::Paint(HDC, RECT paneRect, RECT clipBox) { return PaintPaneBackground(*this, paneRect, clipBox); }
