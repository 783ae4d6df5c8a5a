// The drawing objects every page of the call options program shares: one touch list each page
// fills with its own rows, the popup menu the dialogs use as their drop-down chooser, the page back
// buffer, the skin painter, the two row skins and the two arrows. Pages run one at a time, so each
// has one user at a time.
#pragma once

#include "framework/qornineslice.h"
#include "framework/qorpopupmenu.h"
#include "framework/qorskinpainter.h"
#include "framework/qorsurface.h"
#include "framework/qortouchlist.h"

struct RuleboardShared {
    CQorPopupMenu popupMenu;
    CQorTouchList pageList;
    CQorNineSlice selectedRowSkin;
    CQorNineSlice normalRowSkin;
    CQorSurface backArrow;
    CQorSurface rowArrow;
    CQorSkinPainter skinPainter{kQorRuleboardSkin};
    CQorSurface pageBackBuffer;
};

// The program's one set, made on first use and destroyed at exit.
RuleboardShared& Ruleboard();
