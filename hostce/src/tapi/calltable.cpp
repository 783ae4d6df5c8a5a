// The file "calls" of the device directory: the phone's calls, one a line, as the phone model
// keeps them and the programs' TAPI reads them.
#include "tapi/calltable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/utf.h"

namespace hostce {

namespace {

// Text fields are kept one a line: tab, line breaks and '%' are escaped.
std::string Escape(const std::u16string& text) {
    std::string out;
    for (char c : ToUtf8(text)) {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            char hex[3] = {text[i + 1], text[i + 2], 0};
            out += char(std::strtoul(hex, nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return FromUtf8(out);
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

// "next=N", then one line a call: id, direction, state, start, pending, oid, the TAPI program and
// id, number, given name, name, label. A damaged line is dropped; an older program skips fields
// it does not know at the end.
void ParseCallTable(const std::string& text, int& next, std::vector<PhoneCall>& list) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("next=", 0) == 0) {
            next = std::max(1, std::atoi(line.c_str() + 5));
            continue;
        }
        std::vector<std::string> f = Split(line);
        if (f.size() < 12 || f[0].rfind("call=", 0) != 0) continue;
        PhoneCall call;
        call.id = std::atoi(f[0].c_str() + 5);
        call.incoming = f[1] == "in";
        if (f[2] == "ringing") {
            call.state = CallState::Ringing;
        } else if (f[2] == "dialing") {
            call.state = CallState::Dialing;
        } else if (f[2] == "connected") {
            call.state = CallState::Connected;
        } else if (f[2] == "held") {
            call.state = CallState::Held;
        } else {
            continue;
        }
        call.start = std::strtoll(f[3].c_str(), nullptr, 10);
        call.oidPending = f[4] == "1";
        call.oid = uint32_t(std::strtoul(f[5].c_str(), nullptr, 10));
        call.tapiProcess = std::atoi(f[6].c_str());
        call.tapiId = uint32_t(std::strtoul(f[7].c_str(), nullptr, 10));
        call.number = Unescape(f[8]);
        call.givenName = Unescape(f[9]);
        call.name = Unescape(f[10]);
        call.label = Unescape(f[11]);
        list.push_back(call);
    }
}

std::string FormatCallTable(int next, const std::vector<PhoneCall>& list) {
    std::string text = "next=" + std::to_string(next) + "\n";
    for (const PhoneCall& call : list) {
        text += "call=" + std::to_string(call.id) + "\t" + (call.incoming ? "in" : "out") + "\t" +
                CallStateName(call.state) + "\t" + std::to_string(call.start) + "\t" + (call.oidPending ? "1" : "0") +
                "\t" + std::to_string(call.oid) + "\t" + std::to_string(call.tapiProcess) + "\t" +
                std::to_string(call.tapiId) + "\t" + Escape(call.number) + "\t" + Escape(call.givenName) + "\t" +
                Escape(call.name) + "\t" + Escape(call.label) + "\n";
    }
    return text;
}

const char* CallStateName(CallState state) {
    switch (state) {
        case CallState::Ringing:
            return "ringing";
        case CallState::Dialing:
            return "dialing";
        case CallState::Connected:
            return "connected";
        case CallState::Held:
            break;
    }
    return "held";
}

}  // namespace hostce
