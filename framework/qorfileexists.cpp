// QorFileExists: the attribute query is the existence test.
#include "framework/qorfileexists.h"

#include <hostce/file.h>

int QorFileExists(const WCHAR* path) { return GetFileAttributesW(path) != 0xFFFFFFFF ? 1 : 0; }
