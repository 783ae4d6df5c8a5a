// The phone's call table as the file "calls" of the device directory holds it.
#pragma once

#include <hostce/phonenetwork.h>

#include <string>
#include <vector>

namespace hostce {

// Reads the table's text; a damaged line is dropped.
void ParseCallTable(const std::string& text, int& next, std::vector<PhoneCall>& list);
std::string FormatCallTable(int next, const std::vector<PhoneCall>& list);

}  // namespace hostce
