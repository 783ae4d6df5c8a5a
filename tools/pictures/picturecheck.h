// The picture checker: reads a program's manifest and its built pictures and reports every id that
// breaks a rule of the suite's art, as "id: what is wrong".
#pragma once

#include <set>
#include <string>
#include <vector>

namespace pictures {

// loadedIds: the ids the program's code loads; each must be in the manifest. pictureDir holds
// <id>.png as the builder wrote them.
std::vector<std::string> CheckPictures(const std::string& manifest, const std::string& pictureDir,
                                       const std::set<unsigned>& loadedIds);

}  // namespace pictures
