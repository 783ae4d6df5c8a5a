// QorEndDialog: ends a dialog by its window.
#include "framework/qorenddialog.h"

int QorEndDialog(HWND dialog, INT_PTR result) {
    EndDialog(dialog, result);
    return 0;
}
