// The phone server's entry.
#include <hostce/win.h>

#include "ringhost/ringhostwnd.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return RinghostMain(instance); }
