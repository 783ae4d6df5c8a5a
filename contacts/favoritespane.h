// CFavoritesPane: the pane of the favourites grid. For now it shows the page background and takes no input.
#pragma once

#include "contacts/panebase.h"

class CFavoritesPane : public CPaneBase {
public:
    int Paint(HDC dc, RECT paneRect, RECT clipBox) override;
};
