#pragma once

#include <filesystem>
#include <string>

// Writes "<file>.tmp", flushes it to disk and renames it over the file, so
// that a crash or a failure part way leaves the previous file whole. False
// when any step fails; the previous file is then untouched.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& contents);
