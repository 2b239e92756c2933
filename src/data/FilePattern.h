#pragma once

#include <string>
#include <vector>

// True when the file name part of `path` holds a "*".
bool isFilePattern(const std::string& path);

// The regular files of one folder whose names match `pattern` ("*" stands
// for any run of characters), ordered by the number in the part of the name
// that the first "*" matched (dump800 before dump1600), then by name. The
// folder itself is taken as written. False with a message when the pattern
// is not usable or matches nothing.
// With `numbers`, each file's number goes there too (-1 for a name without one).
bool expandFilePattern(const std::string& pattern, std::vector<std::string>& files, std::string& error,
                       std::vector<double>* numbers = nullptr);
