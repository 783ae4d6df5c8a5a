// The help viewer stand-in: finds the named page in the help folder and logs what it was asked.
#include "peghelpcommand.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "core/utf.h"
#include "device/device.h"
#include "device/devicelog.h"
#include "device/phonepath.h"

namespace {

constexpr char16_t kHelpFolder[] = u"\\windows\\";
constexpr size_t kMaxName = 259;

std::string Clean(const std::u16string& text) { return hostce::LogLineText(text); }

void Log(const std::string& line) { hostce::AppendDeviceLog("peghelp.log", line); }

std::u16string Trim(const std::u16string& s) {
    size_t first = s.find_first_not_of(u" \t"), last = s.find_last_not_of(u" \t");
    return first == std::u16string::npos ? u"" : s.substr(first, last - first + 1);
}

// The file name the line holds, or "" when it holds no plain file name.
std::u16string PlainName(const std::u16string& line) {
    std::u16string name = Trim(line);
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"') name = name.substr(1, name.size() - 2);
    if (name.empty() || name.size() > kMaxName || name == u"." || name == u"..") return u"";
    for (char16_t c : name)
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return u"";
    // A name of dots alone or with trailing blanks or dots is no name the phone would keep.
    if (name.back() == u'.' || name.back() == u' ') return u"";
    return name;
}

}  // namespace

PeghelpResult RunPeghelp(const std::u16string& commandLine, std::string* page, std::u16string* pageName) {
    std::u16string name = PlainName(commandLine);
    if (name.empty()) {
        Log("refused \"" + Clean(commandLine) + "\": not a help file name");
        return PeghelpResult::Refused;
    }
    auto device = hostce::Device::Current();
    std::string host;
    struct stat st;
    if (hostce::MapPhonePath(*device, (kHelpFolder + name).c_str(), host) != ERROR_SUCCESS ||
        stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Log("missing \"" + Clean(name) + "\": no such help page in \\windows");
        return PeghelpResult::Missing;
    }
    Log("show \"" + Clean(name) + "\" (" + std::to_string(st.st_size) + " bytes)");
    if (page) {
        constexpr size_t kMostBytes = 1 << 20;
        std::ifstream in(host, std::ios::binary);
        page->assign(std::istreambuf_iterator<char>(in), {});
        if (page->size() > kMostBytes) page->resize(kMostBytes);
    }
    if (pageName) *pageName = name;
    return PeghelpResult::Shown;
}
