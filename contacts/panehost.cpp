// The program's pane host and the accessors that read through it.
#include "contacts/panehost.h"

namespace {

CPaneHost* programHost = nullptr;

}  // namespace

void SetProgramPaneHost(CPaneHost* host) { programHost = host; }
CPaneHost* ProgramPaneHost() { return programHost; }

ContactOptions* GetContactOptions() { return programHost ? &programHost->Options() : nullptr; }
HFONT GetNormalFont() { return programHost ? programHost->NormalFont() : nullptr; }
HFONT GetBoldFont() { return programHost ? programHost->BoldFont() : nullptr; }
CQorSurface* MainIconStrip() { return programHost ? programHost->IconStrip() : nullptr; }
