// The area-code program's start and end.
#include "codeatlas/codeatlasmain.h"

#include <new>

#include "codeatlas/codelookupwnd.h"
#include "framework/qorskinpainter.h"
#include "framework/qorstringhelper.h"
#include "framework/qorwaitcursor.h"

namespace {

// The window and its drawing objects; gone before the program's string helper goes.
void RunLookupWindow(HINSTANCE instance) {
    CCodeLookupWnd lookup;
    auto* painter = new (std::nothrow) CQorSkinPainter(kQorCodeatlasSkin);
    auto* backBuffer = new (std::nothrow) CQorSurface;
    {
        CQorWaitCursor wait;
        // The painter needs its reference window and module before the page can build the backdrop.
        if (painter) painter->Attach(GetDesktopWindow(), instance);
        CQorPage::SetTemplateId(kQorCodeatlasPageTemplate);
        lookup.SetSkin(backBuffer, painter, FALSE, TRUE);
        lookup.LoadImages(GetDesktopWindow(), instance);
    }
    lookup.DoModal(nullptr, instance, FALSE);
    delete backBuffer;
    delete painter;
}

}  // namespace

int CodeatlasWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RunLookupWindow(instance);
    CQorStringHelper::DestroyInstance();
    return 0;
}
