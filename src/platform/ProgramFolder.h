#pragma once

#include <filesystem>

// The folder of the running program, where band.bmp, help/ and gradients/
// are installed beside it; the working folder when it cannot be found.
std::filesystem::path programFolder();
