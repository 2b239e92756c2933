#pragma once

#include <filesystem>

// The folder of the running program; the working folder when it cannot be found.
std::filesystem::path programFolder();

// Where an installation keeps the files of a program in `folder`: its data
// folder (share/granulux), reached from the program's folder so that the
// whole installation can move.
std::filesystem::path installedFilesFolder(const std::filesystem::path& folder);

// One of the program's files (band.bmp, help/..., gradients/..., shaders/...)
// for a program in `folder`: beside the program, as the build tree lays them
// out, else in the installation's data folder. When neither holds it, the
// path beside the program, for the message that says it is missing.
std::filesystem::path resourcePath(const std::filesystem::path& folder, const std::filesystem::path& name);

// The same for the running program.
std::filesystem::path resourcePath(const std::filesystem::path& name);
