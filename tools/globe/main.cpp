// globestrip: draws the turning-globe pictures a resource manifest lists (the lines flagged "globe")
// from the Earth map each names as its source (a JPEG or PNG, scaled to the globe's map size), with
// the same globe model that places the code table's markers, so a place's marker lies on the place.
//
// Usage: globestrip MANIFEST OUTDIR
// Writes OUTDIR/<id>.png for every globe picture: its size is the frame count times the frame side
// wide and one frame side high (the high-resolution id, when there is one, twice that).
#include <filesystem>
#include <iostream>
#include <vector>

#include "earthmap.h"
#include "globemodel.h"
#include "globestrip.h"
#include "picturelist.h"
#include "pngio.h"

namespace fs = std::filesystem;
using namespace pictures;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: globestrip MANIFEST OUTDIR\n";
        return 2;
    }
    fs::path manifest = fs::absolute(argv[1]), outDir = fs::absolute(argv[2]);
    std::vector<PictureEntry> entries;
    std::string error = ReadPictureList(manifest.string(), &entries);
    if (!error.empty()) {
        std::cerr << "globestrip: " << error << "\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(outDir, ec);
    for (const auto& e : entries) {
        if (!e.Has("globe")) continue;
        auto fail = [&](const std::string& why) {
            std::cerr << manifest.string() << ":" << e.line << ": " << why << "\n";
            return 1;
        };
        if (e.width != e.height * GlobeModel::kFrameCount)
            return fail("a globe strip is " + std::to_string(GlobeModel::kFrameCount) + " square frames wide");
        Rgba map;
        fs::path source = SourcePath(manifest, e.source);
        if (source.empty()) return fail("cannot open " + e.source + " (no palette.txt at or above the manifest)");
        if (!fs::exists(source)) return fail("cannot open " + source.string() + " (./vesk setup installs it)");
        error = ReadEarthMap(source.string(), &map);
        if (!error.empty()) return fail(error);
        for (const IdPair& ids : e.schemes)
            for (unsigned id : {ids.low, ids.high}) {
                if (!id) continue;
                Rgba strip;
                error = RenderGlobeStrip(map, id == ids.high ? 2 * e.height : e.height, &strip);
                if (error.empty()) error = WritePng((outDir / (std::to_string(id) + ".png")).string(), strip);
                if (!error.empty()) return fail("picture " + std::to_string(id) + ": " + error);
            }
    }
    return 0;
}
