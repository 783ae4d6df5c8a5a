// CContactsPane: the pane of the A to Z contact list. For now it shows the page background and takes no input.
#pragma once

#include "contacts/panebase.h"

class CContactsPane : public CPaneBase {
public:
    int Paint(HDC dc, RECT paneRect, RECT clipBox) override;
};
