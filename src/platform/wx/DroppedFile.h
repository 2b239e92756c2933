#pragma once

#include <string>

// A dropped file whose name ends in "xml" (exactly so, no dot needed) is a
// particle descriptor; any other file is particle data.
bool isDescriptorName(const std::string& path);
