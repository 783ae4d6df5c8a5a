// The Windows-1252 code page, one unit per byte both ways; used by the conversions and the print.
#pragma once

#include <hostce/types.h>

namespace hostce {

// The UTF-16 unit of a Windows-1252 byte; every byte has one (the five undefined bytes give the
// C1 controls of the same value).
WCHAR Cp1252ToWide(unsigned char byte);

// The Windows-1252 byte of a unit, or -1 when the code page cannot hold it.
int WideToCp1252(WCHAR unit);

}  // namespace hostce
