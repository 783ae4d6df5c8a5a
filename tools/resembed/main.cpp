// resembed: turns a program's resource manifest into a C++ source that registers the resources
// with the stand-in when the program starts.
//
// Manifest lines (blank lines and lines starting with # are skipped):
//   dialog <id> <cx> <cy>           an empty dialog template of that size in dialog units
//   string <id> <text>              a string-table entry: UTF-8 to the end of the line, with the
//                                   escapes backslash-n, backslash-t and a doubled backslash
//   file <type> <name> <path>       a file's bytes; type and name are numbers or names, the path is
//                                   relative to the manifest
//   picture ... and themed ...      pictures (tools/pictures/picturelist.h): each id's PNG, as the
//                                   picture builder wrote it into the pictures folder, of type "GIF"
// Usage: resembed [--pictures DIR] MANIFEST OUTPUT.cpp [DEPFILE]
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "picturelist.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string typeName;  // empty for a numeric type
    unsigned typeId = 0;
    std::string name;  // empty for a numeric name
    unsigned nameId = 0;
    std::vector<unsigned char> data;
};

bool IsNumber(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

bool IsName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// UTF-8 to UTF-16 little-endian bytes.
std::vector<unsigned char> Utf16(const std::string& text) {
    std::vector<unsigned char> out;
    auto put = [&](uint32_t u) {
        out.push_back(u & 0xFF);
        out.push_back(u >> 8);
    };
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80)
            cp = c;
        else if ((c >> 5) == 6)
            cp = c & 0x1F, extra = 1;
        else if ((c >> 4) == 14)
            cp = c & 0x0F, extra = 2;
        else
            cp = c & 0x07, extra = 3;
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) cp = (cp << 6) | (text[i] & 0x3F);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out.push_back(n == 'n' ? '\n' : n == 't' ? '\t' : n);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The programs' empty template: style 0x80080048, no controls, no menu or class, an empty title
// and "MS Shell Dlg" at 8 points.
std::vector<unsigned char> DialogTemplate(int cx, int cy) {
    std::vector<unsigned char> t;
    auto word = [&](unsigned w) {
        t.push_back(w & 0xFF);
        t.push_back((w >> 8) & 0xFF);
    };
    word(0x0048);
    word(0x8008);  // style
    word(0);
    word(0);  // extended style
    word(0);  // controls
    word(0);
    word(0);  // x, y
    word(cx);
    word(cy);
    word(0);  // menu
    word(0);  // class
    word(0);  // title
    word(8);
    for (char c : std::string("MS Shell Dlg")) word(static_cast<unsigned char>(c));
    word(0);
    return t;
}

bool SetKey(const std::string& text, std::string& name, unsigned& id) {
    if (IsNumber(text)) {
        id = unsigned(std::stoul(text));
        return id > 0 && id < 65536;
    }
    if (!IsName(text)) return false;
    name = text;
    return true;
}

std::string Wide(const std::string& ascii) { return "u\"" + ascii + "\""; }

}  // namespace

int main(int argc, char** argv) {
    std::string pictureDir;
    if (argc > 2 && std::string(argv[1]) == "--pictures") {
        pictureDir = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::cerr << "usage: resembed [--pictures DIR] MANIFEST OUTPUT.cpp [DEPFILE]\n";
        return 2;
    }
    fs::path manifest = fs::absolute(argv[1]);
    std::ifstream in(manifest);
    if (!in) {
        std::cerr << "resembed: cannot read " << manifest << "\n";
        return 1;
    }
    std::vector<Entry> entries;
    std::vector<std::string> inputs{manifest.string()};
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        std::cerr << manifest.string() << ":" << lineNo << ": " << why << "\n";
        return 1;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        Entry e;
        if (pictures::IsPictureLine(line)) {
            pictures::PictureEntry picture;
            std::string error = pictures::ParsePictureLine(line, lineNo, &picture);
            if (!error.empty()) return fail(error);
            if (pictureDir.empty()) return fail("pictures need the builder's folder (--pictures)");
            for (const auto& ids : picture.schemes) {
                for (unsigned id : {ids.low, ids.high}) {
                    if (!id) continue;
                    fs::path file = fs::path(pictureDir) / (std::to_string(id) + ".png");
                    std::ifstream data(file, std::ios::binary);
                    if (!data) return fail("picture " + std::to_string(id) + " is not built: " + file.string());
                    Entry p;
                    p.typeName = "GIF";
                    p.nameId = id;
                    p.data.assign(std::istreambuf_iterator<char>(data), std::istreambuf_iterator<char>());
                    inputs.push_back(fs::absolute(file).string());
                    entries.push_back(std::move(p));
                }
            }
            continue;
        }
        if (kind == "dialog") {
            std::string id;
            int cx = 0, cy = 0;
            if (!(words >> id >> cx >> cy) || !IsNumber(id)) return fail("dialog <id> <cx> <cy>");
            e.typeId = 5;
            e.nameId = unsigned(std::stoul(id));
            e.data = DialogTemplate(cx, cy);
        } else if (kind == "string") {
            std::string id;
            if (!(words >> id) || !IsNumber(id)) return fail("string <id> <text>");
            std::string text;
            std::getline(words, text);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            e.typeId = 6;
            e.nameId = unsigned(std::stoul(id));
            e.data = Utf16(Unescape(text));
        } else if (kind == "file") {
            std::string type, name, path;
            if (!(words >> type >> name >> path)) return fail("file <type> <name> <path>");
            if (!SetKey(type, e.typeName, e.typeId) || !SetKey(name, e.name, e.nameId))
                return fail("a type or name is a number below 65536 or a name of letters, digits and _");
            fs::path file = manifest.parent_path() / path;
            std::ifstream data(file, std::ios::binary);
            if (!data) return fail("cannot read " + file.string());
            e.data.assign(std::istreambuf_iterator<char>(data), std::istreambuf_iterator<char>());
            inputs.push_back(fs::absolute(file).string());
        } else {
            return fail("unknown entry '" + kind + "'");
        }
        entries.push_back(std::move(e));
    }

    std::ostringstream out;
    out << "// Generated by resembed from " << manifest.filename().string() << ": do not edit.\n";
    out << "#include <hostce/resource.h>\n\nnamespace {\n\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        out << "alignas(4) const unsigned char data" << i << "[] = {";
        const auto& d = entries[i].data;
        for (size_t k = 0; k < d.size(); ++k) {
            if (k % 24 == 0) out << "\n   ";
            out << ' ' << unsigned(d[k]) << ',';
        }
        if (d.empty()) out << "0";
        out << "\n};\n";
    }
    out << "\nconst HostceEmbeddedResource resources[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        out << "    {" << (e.typeName.empty() ? "nullptr" : Wide(e.typeName)) << ", " << e.typeId << ", "
            << (e.name.empty() ? "nullptr" : Wide(e.name)) << ", " << e.nameId << ", data" << i << ", " << e.data.size()
            << "},\n";
    }
    if (entries.empty()) out << "    {nullptr, 0, nullptr, 0, nullptr, 0},\n";
    out << "};\n\n";
    out << "struct Registrar {\n    Registrar() { HostceRegisterResources(resources, " << entries.size()
        << "); }\n} registrar;\n\n}  // namespace\n";

    // Write only when the text changed, so an unchanged manifest rebuilds nothing.
    std::string text = out.str();
    {
        std::ifstream old(argv[2], std::ios::binary);
        std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (previous != text) {
            std::ofstream write(argv[2], std::ios::binary);
            write << text;
            if (!write) {
                std::cerr << "resembed: cannot write " << argv[2] << "\n";
                return 1;
            }
        }
    }
    if (argc > 3) {
        std::ofstream dep(argv[3]);
        dep << argv[2] << ":";
        for (const auto& f : inputs) dep << " \\\n  " << f;
        dep << "\n";
    }
    return 0;
}
