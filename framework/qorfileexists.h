// QorFileExists: 1 when the system reports attributes for the path, else 0.
#pragma once

#include <hostce/win.h>

int QorFileExists(const WCHAR* path);
