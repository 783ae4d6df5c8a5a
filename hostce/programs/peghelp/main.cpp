// peghelp: the stand-in of the phone's help viewer. The suite's programs start it with the name of
// a help page; it finds the page, logs what it was asked and, on a phone whose device process runs,
// shows the page in a window of its own until it is closed.
#include <hostce/win.h>

#include <cstdio>

#include "core/utf.h"
#include "helpviewer.h"
#include "peghelpcommand.h"
#include "win/devicelink.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    std::u16string line = commandLine ? commandLine : u"";
    std::string page;
    std::u16string name;
    PeghelpResult result = RunPeghelp(line, &page, &name);
    if (result == PeghelpResult::Refused)
        std::fprintf(stderr, "peghelp: not a help file name: %s\n", hostce::ToUtf8(line).c_str());
    // Without the device process there is no screen to show it on: logged, the request is done.
    if (result == PeghelpResult::Shown && hostce::DeviceLink::Current())
        return HelpViewer::Run(instance, HelpViewer::FromHtml(page, name));
    return int(result);
}
