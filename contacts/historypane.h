// CHistoryPane: the pane of the merged call and message history. For now it shows the page background and takes no
// input.
#pragma once

#include "contacts/panebase.h"

class CHistoryPane : public CPaneBase {
public:
    int Paint(HDC dc, RECT paneRect, RECT clipBox) override;
};
