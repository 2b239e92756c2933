#pragma once

#include <vector>

// The current GL viewport's pixels as RGB rows, top row first, read from the
// bound read buffer. False when GL refuses the read (for instance from a
// multisampled buffer that was not resolved).
bool readViewport(int& width, int& height, std::vector<unsigned char>& rgbTopRowFirst);
