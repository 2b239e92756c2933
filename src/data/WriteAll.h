#pragma once

#include <string_view>

// Writes every byte to the open file, through short writes and signals;
// false (errno says why) when the file takes no more.
bool writeAll(int fd, std::string_view bytes);
