#pragma once

#include <string>
#include <string_view>

// A message made of pieces (literals, strings, views), joined by appending:
// GCC 12 warns falsely about chains of + that begin with a literal.
template <typename... Parts>
std::string concat(const Parts&... parts)
{
    std::string text;
    (text.append(std::string_view(parts)), ...);
    return text;
}
