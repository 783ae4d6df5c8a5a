// The reg command over the phone's registry and broker calls.
#include "regcommand.h"

#include <hostce/deviceadmin.h>
#include <hostce/reg.h>
#include <hostce/snapi.h>
#include <hostce/win.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "commandtable.h"

namespace {

// The message the registry notification posts to the watch window; Watch's loop recognises a
// change by this message and that window.
constexpr UINT kChangedMessage = WM_USER + 1;

// One registry value to act on: its root key, key path and value name in UTF-16, and the user's
// ROOT\KEY\VALUE text, such as HKLM\System\State\Veduv\Status, for messages.
struct Target {
    HKEY root = nullptr;
    std::u16string key;
    std::u16string name;
    std::string label;  // as the user wrote it, for messages
};

// A value's registry type and its raw bytes as stored; a REG_SZ written by Encode keeps its
// terminating UTF-16 NUL.
struct Value {
    DWORD type = REG_NONE;
    std::string data;
};

constexpr char kRoots[] = "HKCU or HKEY_CURRENT_USER, HKLM or HKEY_LOCAL_MACHINE";
constexpr char kNumberForms[] = "a number is decimal or 0x-hexadecimal up to 0xffffffff, without a leading 0";
constexpr char kHexBytes[] = "pairs of hex digits, spaces between bytes allowed";

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Compares case-insensitively, so hkcu, HKCU and Hkey_Current_User all give HKEY_CURRENT_USER;
// root is left untouched when the name is unknown.
bool ParseRoot(const std::string& text, HKEY& root) {
    std::string name = Lower(text);
    if (name == "hkcu" || name == "hkey_current_user") {
        root = HKEY_CURRENT_USER;
    } else if (name == "hklm" || name == "hkey_local_machine") {
        root = HKEY_LOCAL_MACHINE;
    } else {
        return false;
    }
    return true;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Decimal or 0x-hexadecimal. A leading 0 is refused: elsewhere it would read as octal.
bool ParseNumber(const std::string& text, DWORD& number) {
    // Only "0x" followed by at least one more character counts as hex; "0x" alone is treated as
    // decimal and fails on the x.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string digits = hex ? text.substr(2) : text;
    // The length caps keep the 64-bit accumulator far from overflow, and the check after the loop
    // rejects anything above 32 bits: "4294967295" passes and "4294967296" fails, while
    // "0x100000000" already fails on its length.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
    // Only decimal is held to no leading 0: "0" passes and "010" fails, but "0x0001" is accepted.
    if (!hex && digits.size() > 1 && digits[0] == '0') return false;
    uint64_t value = 0;
    for (char c : digits) {
        if (hex ? !IsHexDigit(c) : (c < '0' || c > '9')) return false;
        int digit = c <= '9' ? c - '0' : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        value = value * (hex ? 16 : 10) + uint64_t(digit);
    }
    if (value > 0xFFFFFFFFull) return false;
    number = DWORD(value);
    return true;
}

// Text a person means as a number, well formed or not: digits, a sign and digits, or 0x and hex digits.
bool LooksLikeNumber(const std::string& text) {
    // "-5" and "0x" count as numbers, so Encode types them as DWORD and ParseNumber then rejects
    // them with the number forms, while "abc" or "5a" become strings.
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() >= at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        return std::all_of(text.begin() + long(at) + 2, text.end(), IsHexDigit);
    }
    return text.size() > at &&
           std::all_of(text.begin() + long(at), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns nullopt when the key cannot be opened or the value is missing, which Format shows as
// (absent). The first query asks only for type and size; the loop then fetches the data, and if
// the value grew in between (ERROR_MORE_DATA) it retries with the size reported in got.
std::optional<Value> Read(const Target& t) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(t.root, t.key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    Value value;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(key, t.name.c_str(), nullptr, &value.type, nullptr, &size);
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        value.data.resize(size);
        DWORD got = size;
        rc = RegQueryValueExW(key, t.name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(value.data.data()),
                              &got);
        // Trims the buffer to the bytes actually returned, in case the value shrank between the
        // two queries.
        if (rc == ERROR_SUCCESS) value.data.resize(got);
        if (rc != ERROR_MORE_DATA) break;
        size = got;
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return value;
}

std::string Format(const std::optional<Value>& value) {
    if (!value) return "(absent)";
    char buffer[48];
    // Only a DWORD of exactly 4 bytes prints as a number, e.g. 65546 gives "0x0001000a (65546)"; a
    // DWORD of any other length falls through to hex.
    if (value->type == REG_DWORD && value->data.size() == 4) {
        DWORD number = 0;
        std::memcpy(&number, value->data.data(), 4);
        std::snprintf(buffer, sizeof buffer, "0x%08x (%u)", number, number);
        return buffer;
    }
    if (value->type == REG_SZ || value->type == REG_EXPAND_SZ) {
        // The bytes are read as UTF-16 units, an odd last byte dropped, and the text ends at the
        // first NUL, so a stored terminator never prints.
        std::u16string text(value->data.size() / 2, u'\0');
        std::memcpy(text.data(), value->data.data(), text.size() * 2);
        if (size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
        return hostce::admin::ToUtf8(text);
    }
    // Any other type prints as hex, e.g. the bytes 01 ff give "hex: 01 ff", and an empty value
    // gives "hex:".
    std::string hex = "hex:";
    for (unsigned char c : value->data) {
        std::snprintf(buffer, sizeof buffer, " %02x", c);
        hex += buffer;
    }
    return hex;
}

// The data of a set: of the type asked for, else of the value's present type, else a number
// when it reads as one and text otherwise. On failure, why, in a few words.
bool Encode(const std::string& text, const std::string& typeName, const std::optional<Value>& present, Value& out,
            std::string& why) {
    DWORD type = REG_NONE;
    DWORD number = 0;
    // An explicit --type wins; without one, a present DWORD, SZ or BINARY keeps its type, so
    // setting "7" on an existing string stores the text 7. Other present types, such as
    // REG_EXPAND_SZ, are handled as if the value were absent.
    if (typeName == "dword") {
        type = REG_DWORD;
    } else if (typeName == "sz") {
        type = REG_SZ;
    } else if (typeName == "binary") {
        type = REG_BINARY;
    } else if (!typeName.empty()) {
        why = "unknown type '" + typeName + "' (dword, sz or binary)";
        return false;
    } else if (present && (present->type == REG_DWORD || present->type == REG_SZ || present->type == REG_BINARY)) {
        type = present->type;
    } else {
        // Text that reads as a number is one, and an error when it is no DWORD, never a string by chance.
        type = LooksLikeNumber(text) ? REG_DWORD : REG_SZ;
    }
    out.type = type;
    if (type == REG_DWORD) {
        if (!ParseNumber(text, number)) {
            why = "'" + text + "' is no DWORD: " + kNumberForms;
            return false;
        }
        out.data.assign(reinterpret_cast<const char*>(&number), 4);
    } else if (type == REG_SZ) {
        std::u16string wide = hostce::admin::FromUtf8(text);
        // The terminator is stored too: "hi" becomes 6 bytes.
        out.data.assign(reinterpret_cast<const char*>(wide.c_str()), (wide.size() + 1) * 2);
    } else {
        // Pairs of hex digits, spaces between bytes allowed.
        out.data.clear();
        for (size_t i = 0; i < text.size();) {
            if (text[i] == ' ') {
                ++i;
                continue;
            }
            // Each byte needs two adjacent hex digits: "01 ff" gives two bytes, "0 1" and "abc"
            // fail, and an empty text gives an empty binary value.
            if (i + 1 >= text.size() || !IsHexDigit(text[i]) || !IsHexDigit(text[i + 1])) {
                why = "'" + text + "' is not hex bytes (" + kHexBytes + ")";
                return false;
            }
            out.data += char(std::stoi(text.substr(i, 2), nullptr, 16));
            i += 2;
        }
    }
    return true;
}

// Gives every message default handling; change messages are taken out in Watch's loop before they
// reach dispatch.
LRESULT CALLBACK WatchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

int Watch(const Target& t, long count, std::ostream& out, std::ostream& err, void (*onReady)()) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WatchProc;
    wc.lpszClassName = u"VeskDeviceWatch";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"VeskDeviceWatch", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HREGNOTIFY notify = nullptr;
    if (!window || FAILED(RegistryNotifyWindow(t.root, t.key.c_str(), t.name.c_str(), window, kChangedMessage, 0,
                                               nullptr, &notify))) {
        err << "vesk-device: cannot watch " << t.label << "\n";
        return 1;
    }
    // onReady runs only after the notification is registered, so a change the caller makes from
    // then on is reported.
    if (onReady) onReady();
    MSG msg{};
    // A negative count watches until GetMessageW returns 0 or an error; a count of 0 skips the
    // loop and returns 0 right after registering.
    for (long seen = 0; count < 0 || seen < count;) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        if (msg.hwnd == window && msg.message == kChangedMessage) {
            // A number is shown as the change carried it; other data as it reads now.
            std::optional<Value> now = Read(t);
            // The data is replaced only when the value still exists and is a DWORD at the time of
            // the read; if it is gone, (absent) prints.
            if (now && now->type == REG_DWORD) {
                DWORD number = DWORD(msg.wParam);
                now->data.assign(reinterpret_cast<const char*>(&number), 4);
            }
            out << Format(now) << std::endl;
            ++seen;
            continue;
        }
        DispatchMessageW(&msg);
    }
    RegistryCloseNotification(notify);
    DestroyWindow(window);
    return 0;
}

}  // namespace

int RunRegCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, void (*onReady)()) {
    std::vector<std::string> words;
    std::string typeName;
    long count = -1;
    // Options may come anywhere among the words; --type and --count each take the next word, and
    // one given last, with nothing after it, is kept as an ordinary word.
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--type" || args[i] == "--count") && i + 1 < args.size()) {
            if (args[i] == "--type") {
                typeName = args[++i];
            } else {
                DWORD n = 0;
                if (!ParseNumber(args[++i], n)) {
                    err << "vesk-device: '" << args[i] << "' is no count: " << kNumberForms << "\n";
                    return 2;
                }
                // The count uses the same number forms as DWORD data, so "-1" cannot be written;
                // the initial -1 means no limit.
                count = long(n);
            }
        } else {
            words.push_back(args[i]);
        }
    }
    auto bad = [&](const std::string& why) { return BadUsage(err, why); };
    if (words.empty() || (words[0] != "get" && words[0] != "set" && words[0] != "watch"))
        return bad("reg takes get, set or watch");
    // Every verb needs ROOT, KEY and VALUE; get and watch take exactly these and set takes one
    // data word more, which is checked below.
    if (words.size() < 4) return bad("reg " + words[0] + " needs a ROOT, a KEY and a VALUE");
    const std::string& verb = words[0];
    Target t;
    if (!ParseRoot(words[1], t.root)) {
        err << "vesk-device: unknown root '" << words[1] << "' (" << kRoots << ")\n";
        return 2;
    }
    t.key = hostce::admin::FromUtf8(words[2]);
    t.name = hostce::admin::FromUtf8(words[3]);
    t.label = words[1] + "\\" + words[2] + "\\" + words[3];

    if (verb == "get" && words.size() == 4) {
        std::optional<Value> value = Read(t);
        if (!value) {
            err << "vesk-device: " << t.label << ": not found\n";
            return 1;
        }
        out << Format(value) << "\n";
        return 0;
    }
    if (verb == "set" && words.size() == 5) {
        Value value;
        std::string why;
        // The present value is read first so Encode can keep its type; an encoding failure is bad
        // usage (exit 2), not a failed write.
        if (!Encode(words[4], typeName, Read(t), value, why)) {
            err << "vesk-device: " << why << "\n";
            return 2;
        }
        HKEY key = nullptr;
        // Creates the key path when it is missing and opens it when it exists.
        LONG rc = RegCreateKeyExW(t.root, t.key.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
        if (rc == ERROR_SUCCESS) {
            rc = RegSetValueExW(key, t.name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                                DWORD(value.data.size()));
            // Committed before the answer, so the exit code tells whether the value is stored.
            if (rc == ERROR_SUCCESS) rc = RegFlushKey(key);
            RegCloseKey(key);
        }
        if (rc != ERROR_SUCCESS) {
            err << "vesk-device: cannot write " << t.label << " (error " << rc << ")\n";
            return 1;
        }
        return 0;
    }
    // Watch returns 1 when the window or the notification cannot be set up, and 0 once it ends.
    if (verb == "watch" && words.size() == 4) return Watch(t, count, out, err, onReady);
    // Reached when the verb is known but has the wrong number of words for it.
    return bad(verb == "set" ? "reg set takes ROOT KEY VALUE DATA" : "reg " + verb + " takes ROOT KEY VALUE");
}
