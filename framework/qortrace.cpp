// QorTrace: the empty trace routine.
#include "framework/qortrace.h"

int QorTrace(const WCHAR*, ...) { return 0; }
