// The fresh phone's help pages, laid out once per device.
#include <sys/stat.h>

#include <string>

#include "device/device.h"
#include "device/freshphone.h"
#include "device/helppages.h"
#include "device/hostfile.h"
#include "device/phonepath.h"

namespace hostce {

bool LayOutFreshHelp(Device& device) {
    // Each page maps to \windows\<name>, and a page already present is left as it is. A failed
    // mapping or write makes the layout fail, so the part is not recorded and a later call tries
    // again; the other pages are still written.
    return LayOutFreshPart(device, "help", [&device] {
        bool ok = true;
        for (const HelpPage* page = kHelpPages; page->name; ++page) {
            std::string host;
            if (MapPhonePath(device, (std::u16string(u"\\windows\\") + page->name).c_str(), host) != ERROR_SUCCESS) {
                ok = false;
                continue;
            }
            struct stat st;
            if (stat(host.c_str(), &st) == 0) continue;
            ok = ReplaceHostFile(host, std::string(reinterpret_cast<const char*>(page->bytes), page->size)) && ok;
        }
        return ok;
    });
}

}  // namespace hostce
