// QorEndDialog: Ends the dialog with the result; returns 0.
#pragma once

#include <hostce/win.h>

int QorEndDialog(HWND dialog, INT_PTR result);
